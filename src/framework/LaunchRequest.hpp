#pragma once

#include <string>

namespace quelvo
{

/// What the command line asks the first screen to open in place of what it
/// stored: a folder (or an archive mounted as one) and, optionally, one file
/// of it. Handed over through the Context and taken once.
struct LaunchRequest
{
    /// Absolute path of the folder or archive.
    std::string folder;
    /// A file of that folder to open, or empty to let the screen choose.
    std::string file;
};

} // namespace quelvo
