/*
 * Extracts local file paths from a list of URIs, one to a line. filePathsOf cuts the text into
 * lines, drops blank and comment lines and gives the others to localPathOf, which accepts only
 * file: URIs of this machine and has percentDecoded resolve the escapes. An entry that fails a
 * check is skipped silently; the rest keep their order and their repeats.
 */
#include "framework/UriList.hpp"

#include <optional>

namespace quelvo
{

namespace
{

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(const std::string& text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            decoded += text[i];
            continue;
        }
        // Both digits must lie within the text: for "%4" the size is 2 and i + 2 is 2, so it is
        // refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, a slash. The result is not decoded again, so "%2541"
        // becomes "%41".
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::optional<std::string> localPathOf(const std::string& uri)
{
    const std::string scheme = "file:";
    if (uri.size() < scheme.size() || uri.compare(0, scheme.size(), scheme) != 0)
        return std::nullopt;
    std::string rest = uri.substr(scheme.size());
    if (rest.rfind("//", 0) == 0)
    {
        // An authority: this machine only.
        const std::size_t slash = rest.find('/', 2);
        // In "//localhost/tmp/a" the slash is at 11, so the host is the 9 characters from 2 and
        // the rest becomes "/tmp/a". In "///tmp/a" it is at 2 and the host is empty.
        const std::string host = rest.substr(2, slash == std::string::npos ? slash : slash - 2);
        if (slash == std::string::npos || (!host.empty() && host != "localhost"))
            return std::nullopt;
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest.front() != '/')
        return std::nullopt;
    const std::optional<std::string> path = percentDecoded(rest);
    // A path with a NUL in it names nothing the system can open.
    if (!path || path->find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

} // namespace

std::vector<std::string> filePathsOf(const std::string& uriList)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < uriList.size())
    {
        std::size_t end = uriList.find('\n', start);
        if (end == std::string::npos)
            end = uriList.size();
        std::string line = uriList.substr(start, end - start);
        start = end + 1;
        // Some sources end the list with a NUL, as a C string.
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0'))
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        if (const std::optional<std::string> path = localPathOf(line))
            paths.push_back(*path);
    }
    return paths;
}

} // namespace quelvo
