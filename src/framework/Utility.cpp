#include "framework/Utility.hpp"

#include "framework/AtomicFile.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo
{

namespace
{

// Depth of the first JSON value in `text`, stopping early once it passes
// `limit`. Strings are skipped so brackets inside them do not count.
int firstValueDepth(const std::string& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
        {
            inString = true;
        }
        else if (c == '[' || c == '{')
        {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                break;
        }
        else if (c == ']' || c == '}')
        {
            if (--depth <= 0)
                break;
        }
        else if (depth == 0 && c != ' ' && c != '\t' && c != '\n' && c != '\r' &&
                 static_cast<unsigned char>(c) < 0x80)
        {
            // A scalar top-level value nests nothing; what follows it is not read.
            break;
        }
    }
    return deepest;
}

// A stream over a string's bytes where they are, without copying them.
class TextReader : public std::streambuf
{
public:
    explicit TextReader(std::string& text)
    {
        setg(text.data(), text.data(), text.data() + text.size());
    }
};

} // namespace

nlohmann::json readJson(const std::string& path)
{
    // Only a regular file: a folder cannot be read and a pipe would block.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw std::runtime_error("readJson - Failed to read " + path);

    // Settings files are read at every start and fuzzed by the thousand: the
    // bytes go straight into one string, which the parser then reads in place.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("readJson - Failed to read " + path);
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char block[4096];
    for (;;)
    {
        const ssize_t count = ::read(fd, block, sizeof block);
        if (count == 0)
            break;
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            ::close(fd);
            throw std::runtime_error("readJson - Failed to read " + path);
        }
        text.append(block, static_cast<std::size_t>(count));
    }
    ::close(fd);

    if (firstValueDepth(text, scMaxJsonDepth) > scMaxJsonDepth)
        throw std::runtime_error("readJson - Failed to parse " + path);

    // Stream extraction parses exactly one value and leaves the rest unread.
    TextReader reader(text);
    std::istream stream(&reader);
    nlohmann::json document;
    stream >> document;
    return document;
}

void writeJson(const std::string& path, const nlohmann::json& document, JsonArrays arrays)
{
    // Serialise first: the library rejects strings that are not UTF-8, and
    // that must happen before anything on disk is touched.
    const std::string text = jsonText(document, arrays) + '\n';

    try
    {
        replaceFile(path, text);
    }
    catch (const std::runtime_error& error)
    {
        // The reason is what the user can act on: a full disk, a read-only file.
        throw std::runtime_error("writeJson - Failed to write " + path + ": " + error.what());
    }
}

float toRadian(float degrees)
{
    return degrees * 0.0174532924f;
}

float toDegree(float radians)
{
    return radians * 57.2957763671875f;
}

float length(const sf::Vector2f& vector)
{
    return std::sqrt(vector.x * vector.x + vector.y * vector.y);
}

sf::Vector2f unitVector(const sf::Vector2f& vector)
{
    return vector / length(vector);
}

} // namespace quelvo
