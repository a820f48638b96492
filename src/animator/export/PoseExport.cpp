#include "animator/export/PoseExport.hpp"

#include "animator/model/Animation.hpp"
#include "animator/model/PoseClock.hpp"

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
// A negative Frame Speed steps at every update of the program: 60 a second.
constexpr int scUpdatesPerSecond = 60;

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

    const PlayedStyle& style = *animation.playedStyle();
    const PlayedPose& pose = *animation.playedPose();
    const sf::Vector2u sheetSize = sheet.getSize();

    // The entries in the order the pose plays them (PoseClock's play order):
    // one cycle of a looping pose, every play of one that stops. A pose that
    // stands still gives the entry it stands on, alone.
    const bool still = standsStill(pose, animation.frameSpeed(), animation.playbackSpeed());
    const std::vector<std::size_t> order =
        still ? std::vector<std::size_t>{static_cast<std::size_t>(animation.frame())}
              : playOrder(pose);

    // Every picture is as large as the largest whole frame, each frame centred
    // in it as the canvas centres it.
    sf::Vector2i area;
    for (std::size_t entry : order)
    {
        const FrameRect frame = style.frameOfEntry(pose, entry, sheetSize);
        area.x = std::max(area.x, frame.size.x);
        area.y = std::max(area.y, frame.size.y);
    }

    // Each frame is held whole (4 bytes a pixel) until the file is written.
    const double zoom = std::max(look.zoom, 1);
    const double bytes = 4.0 * area.x * zoom * area.y * zoom * static_cast<double>(order.size());
    if (bytes > scMaxExportBytes)
        return {false, "Not exported: " + std::to_string(order.size()) + " frames of " +
                           std::to_string(area.x * look.zoom) + " x " +
                           std::to_string(area.y * look.zoom) +
                           " pixels are too large; lower the zoom."};

    try
    {
        std::vector<sf::Image> frames;
        for (std::size_t entry : order)
            frames.push_back(
                exportFrame(sheet, style.frameOfEntry(pose, entry, sheetSize), look, area));
        // A lone timed frame has nothing to wait for: delay 0, as ever.
        const std::vector<int> delays =
            still || (pose.timed && order.size() == 1)
                ? std::vector<int>(order.size(), 0)
                : gifDelaysOf(showTimes(pose, order, animation.frameSpeed(),
                                        animation.playbackSpeed(), scUpdatesPerSecond));
        if (makeFolder)
        {
            std::error_code error;
            const std::filesystem::path folder = std::filesystem::path(path).parent_path();
            if (!folder.empty())
                std::filesystem::create_directories(folder, error);
            if (error)
                throw std::runtime_error(error.message());
        }
        writeGif(path, frames, delays, frames.size() > 1 && pose.loop);
    }
    catch (const std::exception& error)
    {
        return {false, "Could not export to " + path + ": " + error.what()};
    }
    return {true, "Exported to " + path};
}

} // namespace quelvo
