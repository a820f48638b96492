#pragma once

#include "animator/export/GifExport.hpp"

#include <SFML/Graphics/Image.hpp>

#include <optional>
#include <string>

namespace quelvo
{

class Animation;

/// The kinds of file a pose is exported to, told by the file name's extension.
enum class ExportFormat
{
    Gif,  ///< ".gif": the animation, transparency all or nothing
    Webp, ///< ".webp": the animation, lossless, with full alpha
    Png,  ///< ".png": the frames side by side, and "<name>.json" describing them
};

/// The format of `path` by its extension (any case); none for another one.
std::optional<ExportFormat> exportFormatOf(const std::string& path);

/// Where a pose's GIF goes unless another path is given:
/// "exports/<sheet>-<pose>.gif" in the run-time tree, `sheetName` without
/// its folders and extension; characters a file name cannot hold become '_'.
std::string defaultExportPath(const std::string& sheetName, const std::string& poseName);

/// Where every pose goes unless another path is given: "exports/<sheet>.gif",
/// whose poses are written as defaultExportPath names them.
std::string defaultAllPosesPath(const std::string& sheetName);

/// The file pose `poseName` goes to when every pose is exported to `path`:
/// "<folder>/<stem>-<pose><extension>".
std::string posePathOf(const std::string& path, const std::string& poseName);

/// The description written beside a strip: "<folder>/<stem>.json".
std::string stripDescriptionPathOf(const std::string& path);

/// What an export did, in a line for the panel.
struct ExportResult
{
    bool written = false;
    std::string message;
};

/// What to export besides the pose and the file.
struct ExportChoice
{
    /// The frames' look; its zoom is the export's scale. The GIF takes the
    /// background when there is one; the WebP and the strip keep the sheet's
    /// alpha, and the strip its frames unmirrored.
    GifLook look;
    /// Every playable pose of the selected style rather than the selected
    /// one: a file per pose (posePathOf), or one strip holding them all.
    bool allPoses = false;
};

/// Writes the animation's selected pose (or every pose) to `path` in the
/// format its extension names. An animation holds every frame of the pose
/// cut from `sheet` as the canvas shows it, at the animation's speed (speed 0
/// stands still: the current frame alone), repeating when the pose loops;
/// a strip holds each entry once, in entry order, with the pose's direction
/// and repeat count in its tag and its durations (those of the default
/// Frame Speed when it stands still). The folder of a default path is made
/// when missing; another path's folder must exist. Every file is written
/// atomically; nothing is written when a pose cannot be, and the result
/// says why.
ExportResult exportPoses(const Animation& animation, const sf::Image& sheet,
                         const ExportChoice& choice, const std::string& path, bool makeFolder);

/// exportPoses() of the selected pose.
ExportResult exportPose(const Animation& animation, const sf::Image& sheet, const GifLook& look,
                        const std::string& path, bool makeFolder);

} // namespace quelvo
