/*
 * Exports one pose, or each playable pose of a style, as GIF or WebP animations or as a PNG strip
 * with a JSON description. exportPoses chooses the poses, plans their frames and picture sizes,
 * checks the memory needed, and encodes everything before it writes anything. A failure up to that
 * point therefore leaves the disk as it was, while one during writing can follow files already
 * replaced. The plans hold pointers to the animation's poses, so the animation must not change
 * during an export. Failures come back as a message in the result.
 */
#include "animator/export/PoseExport.hpp"

#include "animator/export/StripExport.hpp"
#include "animator/export/WebpExport.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/PoseClock.hpp"
#include "framework/AtomicFile.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace quelvo
{

namespace
{

// The frames an export may hold in memory at once.
constexpr double scMaxExportBytes = 1024.0 * 1024.0 * 1024.0;
// A strip's durations when the pose stands still: the default Frame Speed's.
constexpr int scStillFrameSpeed = 6;

// Makes a name usable as one part of a path: "run/left" becomes "run_left", an empty name "_" and
// ".." becomes "_..". The cast to unsigned keeps bytes from 0x80 up, as in UTF-8 text, from
// counting as control characters.
std::string fileNamePart(std::string text)
{
    for (char& c : text)
    {
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    }
    return text.empty() || text == "." || text == ".." ? "_" + text : text;
}

// Milliseconds for frames shown `seconds` each, the rounding spread as the
// GIF's delays spread it.
std::vector<int> millisecondsOf(const std::vector<double>& seconds)
{
    std::vector<int> delays(seconds.size(), 0);
    double end = 0.0;
    long long before = 0;
    // Rounding the running end keeps the total right: three frames of 1/60 second end at 17, 33
    // and 50, so they last 17, 16 and 17 milliseconds.
    for (std::size_t i = 0; i < seconds.size(); ++i)
    {
        end += seconds[i];
        const auto rounded = std::llround(end * 1000.0);
        delays[i] = static_cast<int>(std::clamp<long long>(rounded - before, 0, 1 << 30));
        before = rounded;
    }
    return delays;
}

// One pose to write: what the export needs of it, worked out before any
// file is touched.
struct PoseWork
{
    // Borrowed from the animation, not owned.
    const PlayedPose* pose = nullptr;
    // Indexes into the pose's cells, in the order in which they are drawn.
    std::vector<std::size_t> order;
    bool still = false;
};

PoseWork workOf(const Animation& animation, const PlayedPose& pose, bool strip, bool selected)
{
    PoseWork work;
    work.pose = &pose;
    work.still = standsStill(pose, animation.frameSpeed(), animation.playbackSpeed());
    if (strip)
    {
        // A strip holds each cell once, in stored order, even for a pose that stands still.
        // Direction, loop and repeat are handed to the strip separately.
        for (std::size_t e = 0; e < pose.cells.size(); ++e)
            work.order.push_back(e);
    }
    else if (work.still)
    {
        // The entry it stands on: the shown one for the selected pose.
        const std::size_t shown = selected ? static_cast<std::size_t>(animation.frame()) : 0;
        // Taking one from the size needs a pose with at least one cell; with none it would wrap
        // round to a huge number.
        work.order = {std::min(shown, pose.cells.size() - 1)};
    }
    else
        work.order = playOrder(pose);
    return work;
}

// Gives one time for each entry of `work.order`. The cases are tried in order: a lone timed frame,
// a pose that moves, one that stands still in an animation, and one that stands still in a strip.
std::vector<double> secondsOf(const Animation& animation, const PoseWork& work, bool strip)
{
    const PlayedPose& pose = *work.pose;
    // A lone timed frame has nothing to wait for.
    if (!strip && pose.timed && work.order.size() == 1)
        return {0.0};
    if (!work.still)
        return showTimes(pose, work.order, animation.frameSpeed(), animation.playbackSpeed(),
                         scUpdatesPerSecond);
    if (!strip)
        return std::vector<double>(work.order.size(), 0.0);
    // Fixed speeds stand in for the animation's own, under which this pose does not move, so the
    // strip's frames still get durations.
    return showTimes(pose, work.order, scStillFrameSpeed, 100, scUpdatesPerSecond);
}

// The marks of `pose` where its frames lie in pictures of `area` sheet
// pixels at `scale`, each whole frame centred as exportFrame centres it.
PoseMarks placedMarks(const PlayedStyle& style, const PlayedPose& pose,
                      const sf::Vector2u& sheetSize, sf::Vector2i area, int scale)
{
    PoseMarks placed;
    const auto shift = [&](std::size_t entry)
    {
        // Worked out for each entry, since frames may differ in size. In an area 20 wide a frame
        // 15 wide moves by 10 - 7 = 3.
        const FrameRect frame = style.frameOfEntry(pose, entry, sheetSize);
        return sf::Vector2i(area.x / 2 - std::max(frame.size.x, 0) / 2,
                            area.y / 2 - std::max(frame.size.y, 0) / 2);
    };
    const float s = static_cast<float>(scale);
    for (std::size_t e = 0; e < pose.marks.pivots.size(); ++e)
    {
        const sf::Vector2i by = shift(e);
        // The shift is in sheet pixels, so it is added before scaling: a pivot at 4, moved by 3 at
        // scale 2, lands at 14.
        placed.pivots.emplace_back((pose.marks.pivots[e].x + static_cast<float>(by.x)) * s,
                                   (pose.marks.pivots[e].y + static_cast<float>(by.y)) * s);
    }
    for (const PoseBox& box : pose.marks.boxes)
    {
        PoseBox moved{box.name, {}};
        for (std::size_t e = 0; e < box.rects.size(); ++e)
        {
            if (!box.rects[e])
            {
                // An entry without a box keeps an empty place, so that the position in `rects`
                // still matches the entry.
                moved.rects.emplace_back();
                continue;
            }
            const sf::Vector2i by = shift(e);
            const sf::IntRect& r = *box.rects[e];
            // Position and size are both scaled, but only the position is shifted.
            moved.rects.emplace_back(sf::IntRect((r.left + by.x) * scale, (r.top + by.y) * scale,
                                                 r.width * scale, r.height * scale));
        }
        placed.boxes.push_back(std::move(moved));
    }
    return placed;
}

void makeFolderOf(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent, and then there is nothing to make. A folder that already
    // exists is not an error.
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    if (error)
        throw std::runtime_error(error.message());
}

} // namespace

// Goes by the last extension alone, in any case: "walk.v2.GIF" is a GIF. A name that is only
// ".gif" has no extension for std::filesystem and gives no format.
std::optional<ExportFormat> exportFormatOf(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".gif")
        return ExportFormat::Gif;
    if (extension == ".webp")
        return ExportFormat::Webp;
    if (extension == ".png")
        return ExportFormat::Png;
    return std::nullopt;
}

// Sheet "hero.png" and pose "run/left" give "exports/hero-run_left.gif".
std::string defaultExportPath(const std::string& sheetName, const std::string& poseName)
{
    const std::string stem = std::filesystem::path(sheetName).stem().string();
    return "exports/" + fileNamePart(stem) + "-" + fileNamePart(poseName) + ".gif";
}

std::string defaultAllPosesPath(const std::string& sheetName)
{
    return "exports/" + fileNamePart(std::filesystem::path(sheetName).stem().string()) + ".gif";
}

// Puts the pose's name before the extension and keeps the folder: "out/hero.gif" and "run" give
// "out/hero-run.gif". Poses whose names become the same after fileNamePart get the same path.
std::string posePathOf(const std::string& path, const std::string& poseName)
{
    const std::filesystem::path whole(path);
    return (whole.parent_path() /
            (whole.stem().string() + "-" + fileNamePart(poseName) + whole.extension().string()))
        .string();
}

// Only the extension changes, so the description lies beside its image: "out/hero.png" gives
// "out/hero.json".
std::string stripDescriptionPathOf(const std::string& path)
{
    return std::filesystem::path(path).replace_extension(".json").string();
}

ExportResult exportPoses(const Animation& animation, const sf::Image& sheet,
                         const ExportChoice& choice, const std::string& path, bool makeFolder)
{
    if (path.empty())
        return {false, "Not exported: no file name."};
    const std::optional<ExportFormat> format = exportFormatOf(path);
    if (!format)
        return {false, "Not exported: the file name must end in .gif, .webp or .png."};
    const PlayedStyle* style = animation.playedStyle();
    std::vector<const PlayedPose*> poses;
    if (choice.allPoses && style && style->problem.empty())
    {
        for (const PlayedPose& pose : style->poses)
        {
            // When all poses are asked for, one that cannot play is left out and does not stop the
            // others.
            if (pose.playable())
                poses.push_back(&pose);
        }
    }
    else if (!choice.allPoses && animation.hasPose() && animation.unplayableNote().empty() &&
             animation.frameCount() > 0)
        poses.push_back(animation.playedPose());
    if (poses.empty())
        return {false, choice.allPoses ? "Not exported: this style has no pose to play."
                                       : "Not exported: no pose to play."};
    if (sheet.getSize().x == 0 || sheet.getSize().y == 0)
        return {false, "Not exported: no sheet is open."};

    const bool strip = *format == ExportFormat::Png;
    const sf::Vector2u sheetSize = sheet.getSize();
    GifLook look = choice.look;
    // Clamped here as well as in exportFrame, because the memory estimate and the marks use the
    // same zoom.
    look.zoom = std::clamp(look.zoom, 1, 1 << 20);
    // Only a GIF is drawn over the background; the other formats keep the sheet's alpha.
    if (*format != ExportFormat::Gif)
        look.background.reset();
    // placedMarks shifts and scales the marks but does not mirror them, so a strip's pictures must
    // stay unflipped to match.
    if (strip)
        look.flipHorizontal = look.flipVertical = false;

    // Every picture is as large as the largest whole frame (of every pose in
    // a strip, of its own pose in an animation), each frame centred in it as
    // the canvas centres it.
    std::vector<PoseWork> work;
    // Runs parallel to `work`: the same index means the same pose in both.
    std::vector<sf::Vector2i> areas;
    sf::Vector2i stripArea;
    // A double, so that large sides and zooms cannot overflow the product. Ten frames of 64 by 64
    // at zoom 4 count as 4 * 256 * 256 * 10 = 2621440 bytes in an animation.
    double bytes = 0.0;
    for (const PlayedPose* pose : poses)
    {
        // Comparing pointers tells the selected pose from the others; only for that one does the
        // frame now shown matter.
        work.push_back(workOf(animation, *pose, strip, pose == animation.playedPose()));
        sf::Vector2i area;
        // Only the entries that will be drawn count, so a pose standing still is sized by its
        // single frame.
        for (std::size_t entry : work.back().order)
        {
            const FrameRect frame = style->frameOfEntry(*pose, entry, sheetSize);
            area.x = std::max(area.x, frame.size.x);
            area.y = std::max(area.y, frame.size.y);
        }
        areas.push_back(area);
        stripArea = {std::max(stripArea.x, area.x), std::max(stripArea.y, area.y)};
        // Each frame is held whole (4 bytes a pixel) until the files are
        // written (twice for a strip: the frames and the strip).
        bytes += (strip ? 8.0 : 4.0) * area.x * look.zoom * area.y * look.zoom *
                 static_cast<double>(work.back().order.size());
    }
    if (bytes > scMaxExportBytes)
        return {false, "Not exported: the frames (" + std::to_string(std::llround(bytes / 1e6)) +
                           " MB) are too large to hold; lower the scale."};

    // Each pair is a target path and its finished bytes, held back until every pose has been
    // encoded.
    std::vector<std::pair<std::string, std::string>> files;
    try
    {
        // Filled across the whole loop, because a strip puts all its poses into one image, built
        // after the last of them.
        std::vector<StripPose> stripPoses;
        for (std::size_t p = 0; p < work.size(); ++p)
        {
            const PlayedPose& pose = *work[p].pose;
            const sf::Vector2i area = strip ? stripArea : areas[p];
            std::vector<sf::Image> frames;
            for (std::size_t entry : work[p].order)
                frames.push_back(
                    exportFrame(sheet, style->frameOfEntry(pose, entry, sheetSize), look, area));
            const std::vector<double> seconds = secondsOf(animation, work[p], strip);
            // Animations of all poses go to a file each, so the pose's name joins the path. A
            // strip or a single pose uses the path as given.
            const std::string target =
                choice.allPoses && !strip ? posePathOf(path, pose.name) : path;
            // One picture has nothing to repeat, whatever the pose says.
            const bool repeats = frames.size() > 1 && pose.loop;
            if (*format == ExportFormat::Gif)
                files.emplace_back(target, encodeGif(frames, gifDelaysOf(seconds), repeats));
            else if (*format == ExportFormat::Webp)
                files.emplace_back(target, encodeWebp(frames, millisecondsOf(seconds), repeats));
            else
                stripPoses.push_back({pose.name, std::move(frames), millisecondsOf(seconds),
                                      pose.direction, pose.loop, pose.repeat,
                                      placedMarks(*style, pose, sheetSize, area, look.zoom)});
        }
        if (strip)
        {
            // The strip is given the image's file name without its folder.
            const Strip built =
                buildStrip(stripPoses, std::filesystem::path(path).filename().string());
            files.emplace_back(path, encodePng(built.image));
            files.emplace_back(stripDescriptionPathOf(path), built.description.dump(2) + "\n");
        }
    }
    catch (const std::exception& error)
    {
        return {false, "Not exported: " + std::string(error.what()) + "."};
    }

    std::string written;
    try
    {
        // One call is enough for all targets, since posePathOf and stripDescriptionPathOf keep the
        // folder of `path`.
        if (makeFolder)
            makeFolderOf(path);
        for (const auto& [target, content] : files)
        {
            // Set before the write, so that the message names the file whose replacement failed.
            written = target;
            replaceFile(target, content);
        }
    }
    catch (const std::exception& error)
    {
        return {false, "Could not export to " + written + ": " + error.what()};
    }
    std::string names;
    for (const auto& file : files)
        names += (names.empty() ? "" : ", ") + file.first;
    return {true, "Exported to " + names};
}

ExportResult exportPose(const Animation& animation, const sf::Image& sheet, const GifLook& look,
                        const std::string& path, bool makeFolder)
{
    // Apart from the look, the choice keeps its defaults.
    ExportChoice choice;
    choice.look = look;
    return exportPoses(animation, sheet, choice, path, makeFolder);
}

} // namespace quelvo
