#pragma once

#include "framework/LaunchRequest.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvo::sheetLaunch
{

// The command line's PATH as the sheet browser takes it: what it asks to
// open, and what the file list then selects. decide() and pick() are pure;
// inspect() asks the file system.

/// What a path names on the file system.
enum class PathKind
{
    Folder,
    File, ///< a regular file, links followed
    Other ///< a device, a pipe, a socket
};

/// A request to open, or why there is none.
struct Outcome
{
    std::optional<LaunchRequest> request;
    std::string refusal; ///< set when there is no request
};

/// The request for `path` (absolute, without links, dots or a trailing
/// separator) of `kind`: a folder, or a file that `mounts` accepts as an
/// archive, is the folder to mount; a file the sheet list would show (by its
/// name, as the list filters names) is opened in its folder. Refused: what
/// `mounts` does not accept, anything else, and a folder longer than the
/// folder field holds, which would be cut and mount another folder.
Outcome decide(const std::string& path, PathKind kind,
               const std::function<bool(const std::string&)>& mounts);

/// decide() for `argument` as typed, taken from the working directory:
/// resolved to an absolute path without links first (a link's own folder
/// would not show its target through the virtual file system, which ignores
/// links), a path that cannot be resolved refused with the system's reason.
/// Archives are tried with the virtual file system, which it initialises
/// for that when it is not yet.
Outcome inspect(const std::string& argument);

/// What the file list selects and opens for a request.
struct Pick
{
    int selected;     ///< index into the filtered list, -1 for none
    std::string open; ///< the sheet to open, empty for none
};

/// For a request naming `sheet`: that sheet, selected where the filtered
/// list shows it, else -1 (the filter is left as stored). Without a sheet,
/// `stored` (the stored selection, given when the request's folder is the
/// stored folder) is kept, opening its entry when there is one; otherwise
/// the first entry is selected and opened, or none when the list is empty.
Pick pick(const std::vector<std::string>& filtered, const std::string& sheet,
          std::optional<int> stored);

} // namespace quelvo::sheetLaunch
