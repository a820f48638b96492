#pragma once

#include <string>

namespace quelvo
{

/// Replaces the file at `path` with `bytes` in one step: written to a
/// temporary file beside it, flushed to the disk, then renamed over it, so on
/// any failure the previous file (or its absence) stays as it was and no
/// partial file is left. A new file gets the permissions the umask allows, a
/// replaced one keeps its own. Temporary files that interrupted replacements
/// left beside it, untouched for ten minutes, are removed once it is written.
/// A symbolic link at `path` is followed (through every link of a chain): the
/// file it leads to is replaced, and the link stays a link.
/// Throws std::runtime_error saying why ("Permission denied", "No space left
/// on device", "not a regular file", ...) when it cannot be written.
void replaceFile(const std::string& path, const std::string& bytes);

/// Moves whatever is at `path` (a file, a folder, a link) aside to
/// "<path>.unreadable-<stamp>" beside it, or "<path>.unreadable-<stamp>-2",
/// "-3", ... when that name is taken: an earlier file kept aside is never
/// replaced. Returns the new path. Throws std::runtime_error saying why when
/// it cannot be moved; `path` is then as it was.
std::string keepAside(const std::string& path, const std::string& stamp);

/// The local time as keepAside's stamp: "YYYYMMDD-HHMMSS".
std::string keepAsideStamp();

} // namespace quelvo
