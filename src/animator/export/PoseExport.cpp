#include "animator/export/PoseExport.hpp"

#include "animator/model/Animation.hpp"
#include "animator/model/PoseTiming.hpp"
#include "animator/model/SheetLayout.hpp"
#include "animator/model/StyleFrames.hpp"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace quelvo
{

namespace
{

// The frames an export may hold in memory at once.
constexpr double scMaxExportBytes = 1024.0 * 1024.0 * 1024.0;

std::string fileNamePart(std::string text)
{
    for (char& c : text)
    {
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    return text.empty() || text == "." || text == ".." ? "_" + text : text;
}

} // namespace

std::string defaultExportPath(const std::string& sheetName, const std::string& poseName)
{
    const std::string stem = std::filesystem::path(sheetName).stem().string();
    return "exports/" + fileNamePart(stem) + "-" + fileNamePart(poseName) + ".gif";
}

ExportResult exportPose(const Animation& animation, const sf::Image& sheet, const GifLook& look,
                        const std::string& path, bool makeFolder)
{
    if (path.empty())
        return {false, "Not exported: no file name."};
    if (!animation.hasPose() || !animation.unplayableNote().empty() || animation.frameCount() == 0)
        return {false, "Not exported: no pose to play."};
    if (sheet.getSize().x == 0 || sheet.getSize().y == 0)
        return {false, "Not exported: no sheet is open."};

    const nlohmann::json& pose =
        poseOf(animation.getLayouts(), animation.styleName(), animation.poseName());
    const nlohmann::json& style = styleOf(animation.getLayouts(), animation.styleName());
    const auto rectOf = [&](std::size_t entry)
    { return frameOf(style, sheet.getSize(), cellOf(pose, entry)).source; };

    // The entries in the order the pose plays them: one cycle of a looping
    // pose, every play of one that stops. A pose that stands still gives the
    // entry it stands on, alone.
    const bool timed = isTimed(pose);
    const std::size_t count = animation.frameCount();
    std::vector<std::size_t> order;
    if (timed ? animation.playbackSpeed() <= 0 : animation.frameSpeed() == 0)
    {
        order.push_back(static_cast<std::size_t>(animation.frame()));
    }
    else
    {
        const Direction direction = directionOf(pose);
        const std::size_t length =
            loopsOf(pose) ? cycleLength(direction, count) : playLength(pose, count);
        for (std::size_t position = 0; position < length; ++position)
            order.push_back(entryAt(direction, count, position));
    }

    // Each frame is held whole (4 bytes a pixel) until the file is written.
    const sf::IntRect first = rectOf(order.front());
    const double zoom = std::max(look.zoom, 1);
    const double bytes =
        4.0 * first.width * zoom * first.height * zoom * static_cast<double>(order.size());
    if (bytes > scMaxExportBytes)
        return {false, "Not exported: " + std::to_string(order.size()) + " frames of " +
                           std::to_string(first.width * look.zoom) + " x " +
                           std::to_string(first.height * look.zoom) +
                           " pixels are too large; lower the zoom."};

    try
    {
        std::vector<sf::Image> frames;
        for (std::size_t entry : order)
            frames.push_back(exportFrame(sheet, rectOf(entry), look));
        std::vector<int> delays;
        if (timed && order.size() > 1)
        {
            // The authored milliseconds, scaled by Playback Speed.
            std::vector<double> seconds;
            for (std::size_t entry : order)
                seconds.push_back(durationOf(pose, entry) / 10.0 / animation.playbackSpeed());
            delays = gifDelaysOf(seconds);
        }
        else
        {
            delays = gifDelays(frames.size(), timed ? 0 : animation.frameSpeed());
        }
        if (makeFolder)
        {
            std::error_code error;
            const std::filesystem::path folder = std::filesystem::path(path).parent_path();
            if (!folder.empty())
                std::filesystem::create_directories(folder, error);
            if (error)
                throw std::runtime_error(error.message());
        }
        writeGif(path, frames, delays, frames.size() > 1 && loopsOf(pose));
    }
    catch (const std::exception& error)
    {
        return {false, "Could not export to " + path + ": " + error.what()};
    }
    return {true, "Exported to " + path};
}

} // namespace quelvo
