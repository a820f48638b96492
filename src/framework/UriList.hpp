#pragma once

#include <string>
#include <vector>

namespace quelvo
{

/// The local file paths a `text/uri-list` (what a file manager drags)
/// names, in order: one URI a line (CRLF, or LF alone), comment lines (#)
/// and blank ones skipped, `file:` URIs of this machine (no host, or
/// "localhost") percent-decoded; other URIs, other hosts' files and broken
/// escapes are left out.
std::vector<std::string> filePathsOf(const std::string& uriList);

} // namespace quelvo
