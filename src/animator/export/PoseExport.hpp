#pragma once

#include "animator/export/GifExport.hpp"

#include <SFML/Graphics/Image.hpp>

#include <string>

namespace quelvo
{

class Animation;

/// Where a pose's GIF goes unless another path is given:
/// "exports/<sheet>-<pose>.gif" in the run-time tree, `sheetName` without
/// its folders and extension; characters a file name cannot hold become '_'.
std::string defaultExportPath(const std::string& sheetName, const std::string& poseName);

/// What an export did, in a line for the panel.
struct ExportResult
{
    bool written = false;
    std::string message;
};

/// Writes the animation's selected pose as a GIF to `path`: every frame of
/// the pose cut from `sheet` as `look` says, at the animation's speed (speed
/// 0 stands still: the current frame alone), repeating when the pose loops.
/// The folder of the default path is made when missing; another path's
/// folder must exist. Nothing is left on disk when it fails.
ExportResult exportPose(const Animation& animation, const sf::Image& sheet, const GifLook& look,
                        const std::string& path, bool makeFolder);

} // namespace quelvo
