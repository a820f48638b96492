#pragma once

#include <ostream>
#include <string>

namespace quelvo
{

/// What the command line asks to export: the sheet, the file to write, the
/// style and pose by name (empty: chosen as the window chooses them), every
/// pose, the scale.
struct CommandExport
{
    std::string sheet;
    std::string out;
    std::string style;
    std::string pose;
    bool allPoses = false;
    int scale = 1;
};

/// Exports as `request` says, without a window: the sheet image decoded in
/// memory, its own description beside it read as the window reads it, the
/// layouts from `layoutsPath`; the style the one named, else the first
/// layout style that claims the sheet, else the sheet's own description,
/// else the first; the pose the one named, else the style's first; Frame
/// Speed and playback speed at their defaults. Returns 0 once written, or 1
/// after one line on `errors` saying why (an unknown style or pose, a sheet
/// that does not decode, a file that cannot be written).
int runCommandExport(const CommandExport& request, const std::string& layoutsPath,
                     std::ostream& errors);

} // namespace quelvo
