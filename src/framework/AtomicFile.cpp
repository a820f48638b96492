#include "framework/AtomicFile.hpp"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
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
// removed stays. Every save runs this: the folder is read with the plain
// system calls, which only look further at names that match.
void removeStaleTemporaries(const std::string& path)
{
    const std::string folder = parentDirectory(path);
    const std::size_t slash = path.find_last_of('/');
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
    DIR* const listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    const auto staleAge =
        std::chrono::duration_cast<std::chrono::seconds>(scStaleTemporaryAge).count();
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(listing))
    {
        const char* name = entry->d_name;
        if (std::strlen(name) != prefix.size() + 6 ||
            std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
            continue;
        const std::string temporary = folder + "/" + name;
        struct stat info;
        if (::stat(temporary.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime < now &&
            now - info.st_mtime > staleAge)
            ::unlink(temporary.c_str());
    }
    ::closedir(listing);
}

// Where a chain of symbolic links at `path` ends: the file a write through
// it means, existing or not. A chain as long as the system refuses (a loop)
// is refused too.
std::string followLinks(std::string path)
{
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0)
            return path;
        target.resize(static_cast<std::size_t>(length));
        if (target.empty() || target[0] != '/')
            target = parentDirectory(path) + "/" + target;
        path = std::move(target);
    }
    throw std::runtime_error(std::strerror(ELOOP));
}

// The reason for the last failed system call, as the system words it.
[[noreturn]] void fail(int error)
{
    throw std::runtime_error(std::strerror(error));
}

} // namespace

void replaceFile(const std::string& link, const std::string& bytes)
{
    const std::string path = followLinks(link);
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

std::string keepAside(const std::string& path, const std::string& stamp)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        fail(errno);
    const std::string base = path + ".unreadable-" + stamp;
    // A name taken by an earlier copy, or by anything else, is skipped; the
    // bound only stops a folder that refuses every name from looping forever.
    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        const std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        // The kernel refuses to replace an existing name, so no check can go
        // stale between looking and moving.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            fail(errno);
        // A file system without the no-replace move: look, then move.
        struct stat taken;
        if (::lstat(aside.c_str(), &taken) == 0)
            continue;
        if (std::rename(path.c_str(), aside.c_str()) != 0)
            fail(errno);
        return aside;
    }
    fail(EEXIST);
}

std::string keepAsideStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace quelvo
