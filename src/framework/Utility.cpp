#include "framework/Utility.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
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

// Writability as the permission bits say it, also for root, who may open a
// read-only file anyway: a file the user marked read-only is not replaced.
bool isWritable(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return false;
    return ::access(path.c_str(), W_OK) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

std::string parentDirectory(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A replacement killed half-way leaves its temporary file behind. One that
// has not changed for this long belongs to no write still under way.
constexpr std::chrono::minutes scStaleTemporaryAge(10);

// Removes the temporary files that interrupted replacements of `path` left
// beside it, so that repeated crashes do not pile them up. What cannot be
// removed stays.
void removeStaleTemporaries(const std::string& path)
{
    namespace fs = std::filesystem;
    const std::string folder = parentDirectory(path);
    const std::string prefix = fs::path(path).filename().string() + ".tmp-";
    const auto now = fs::file_time_type::clock::now();
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code failed;
        const auto changed = it->last_write_time(failed);
        if (!failed && it->is_regular_file(failed) && !failed && changed < now &&
            now - changed > scStaleTemporaryAge)
            fs::remove(it->path(), failed);
    }
}

} // namespace

nlohmann::json readJson(const std::string& path)
{
    // Only a regular file: a folder cannot be read and a pipe would block.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw std::runtime_error("readJson - Failed to read " + path);

    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file.is_open())
        throw std::runtime_error("readJson - Failed to read " + path);

    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad())
        throw std::runtime_error("readJson - Failed to read " + path);
    file.close();

    const std::string text = content.str();
    if (firstValueDepth(text, scMaxJsonDepth) > scMaxJsonDepth)
        throw std::runtime_error("readJson - Failed to parse " + path);

    // Stream extraction parses exactly one value and leaves the rest unread.
    std::istringstream stream(text);
    nlohmann::json document;
    stream >> document;
    return document;
}

void writeJson(const std::string& path, const nlohmann::json& document)
{
    // Serialise first: the library rejects strings that are not UTF-8, and
    // that must happen before anything on disk is touched.
    std::ostringstream out;
    out << std::setw(2) << document << '\n';
    const std::string text = out.str();

    const std::string failure = "writeJson - Failed to write " + path;
    struct stat target;
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && (!S_ISREG(target.st_mode) || !isWritable(path)))
        throw std::runtime_error(failure);
    if (!isWritable(parentDirectory(path)))
        throw std::runtime_error(failure);

    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw std::runtime_error(failure);

    mode_t mode = 0;
    if (exists)
    {
        mode = target.st_mode & 07777;
    }
    else
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        throw std::runtime_error(failure);
    }
    try
    {
        removeStaleTemporaries(path);
    }
    catch (const std::exception&)
    {
        // The file is written; what is left over from earlier runs can wait.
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
