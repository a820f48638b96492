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
/// Throws std::runtime_error saying why ("Permission denied", "No space left
/// on device", "not a regular file", ...) when it cannot be written.
void replaceFile(const std::string& path, const std::string& bytes);

} // namespace quelvo
