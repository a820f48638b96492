#pragma once

#include <string>

namespace quelvo
{

/// What the command line asks the first animator screen to open in place of
/// the stored folder: handed over through the Context, read once.
struct LaunchRequest
{
    /// Absolute path of the folder or archive to mount as the sheet folder.
    std::string folder;
    /// The sheet of that folder to open and select, or empty for the first
    /// of the filtered list (the stored one when `folder` is the stored folder).
    std::string sheet;
};

} // namespace quelvo
