#pragma once

#include "framework/LaunchRequest.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvo::sheetLaunch
{

// The command line's PATH as the sheet browser takes it: what it asks to
// open, and which sheet then opens. decide() and sheetToOpen() are pure;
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

/// Whether the animator starts on the folder the settings remember,
/// `stored`: without a request, or when the request's folder is that very
/// folder as the file system sees both from the working directory (where a
/// stored relative folder starts).
bool startsOnStoredFolder(const std::string& stored, const std::optional<LaunchRequest>& launch);

/// The sheet the settings remember for their folder.
struct StoredSheet
{
    std::string name; ///< the open sheet's name, or empty
    int index;        ///< the list's selection, an index into the filtered list
};

/// The sheet to open when the animator starts on a folder listing `all`, of
/// which `filtered` pass the filter: `requested` when the command line names
/// one; for the stored folder (`stored` given) the stored name while the
/// folder has it, filtered out or not, else the stored index's entry; for
/// another folder the first filtered entry. Empty for none.
std::string sheetToOpen(const std::vector<std::string>& all,
                        const std::vector<std::string>& filtered, const std::string& requested,
                        const std::optional<StoredSheet>& stored);

} // namespace quelvo::sheetLaunch
