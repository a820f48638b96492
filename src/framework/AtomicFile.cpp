#include "framework/AtomicFile.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo
{

namespace
{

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

// The reason for the last failed system call, as the system words it.
[[noreturn]] void fail(int error)
{
    throw std::runtime_error(std::strerror(error));
}

} // namespace

void replaceFile(const std::string& path, const std::string& bytes)
{
    struct stat target;
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode))
        throw std::runtime_error("not a regular file");
    if (exists && !isWritable(path))
        fail(EACCES);
    const std::string folder = parentDirectory(path);
    struct stat parent;
    if (::stat(folder.c_str(), &parent) != 0)
        fail(errno);
    if (!S_ISDIR(parent.st_mode))
        fail(ENOTDIR);
    if (!isWritable(folder))
        fail(EACCES);

    std::string temporary = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        fail(errno);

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

    int error = 0;
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        std::remove(temporary.c_str());
        fail(error);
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

} // namespace quelvo
