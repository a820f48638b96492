#pragma once

// Shared by the fuzz targets: input splitting, a scratch folder for files the
// code under test reads and writes, and the check that ends a run on a broken
// promise.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quelvo::fuzz
{

/// The text before the first NUL byte and the bytes after it. Files the
/// program reads are text, so a NUL never belongs to them; seeds stay
/// readable with the file first and the binary part after one NUL.
inline std::pair<std::string, std::string_view> splitAtNul(const std::uint8_t* data,
                                                           std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = all.find('\0');
    if (nul == std::string_view::npos)
        return {std::string(all), std::string_view()};
    return {std::string(all.substr(0, nul)), all.substr(nul + 1)};
}

/// The folder for the files the code under test reads and writes: the one
/// MURVANE_FUZZ_SCRATCH names (run-fuzzer.sh makes one in memory and removes
/// it afterwards), or else a new one in the system's temporary folder.
inline const std::filesystem::path& scratchFolder()
{
    static const std::filesystem::path folder = []
    {
        if (const char* given = std::getenv("MURVANE_FUZZ_SCRATCH"))
            return std::filesystem::path(given);
        std::string pattern =
            (std::filesystem::temp_directory_path() / "murvane-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
        {
            std::perror("fuzz: mkdtemp");
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    return folder;
}

/// The copies of `path` that the settings document kept aside (unreadable
/// files are moved to "<path>.unreadable-<time>[-n]"). Every input asks, so
/// the folder is read with the plain system calls.
inline std::vector<std::filesystem::path> keptAsideCopies(const std::filesystem::path& path)
{
    std::vector<std::filesystem::path> copies;
    const std::string prefix = path.filename().string() + ".unreadable-";
    const std::filesystem::path folder = path.parent_path();
    DIR* const listing = ::opendir(folder.c_str());
    if (!listing)
        return copies;
    while (const dirent* entry = ::readdir(listing))
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
            copies.push_back(folder / entry->d_name);
    ::closedir(listing);
    return copies;
}

/// Replaces the file at `path` with `content`, or removes it when `present`
/// is false. Copies of it that an earlier input had kept aside go too, so
/// every input starts alike.
inline void placeFile(const std::filesystem::path& path, const std::string& content,
                      bool present = true)
{
    std::error_code ignored;
    for (const std::filesystem::path& copy : keptAsideCopies(path))
        std::filesystem::remove_all(copy, ignored);
    std::filesystem::remove(path, ignored);
    if (present)
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

/// The code under test reports refused values on standard error; at tens of
/// thousands of runs a second that output is only noise.
inline void silenceErrorStream()
{
    std::cerr.rdbuf(nullptr);
}

/// True when FUZZ_TRACE is set: the targets then describe what they do, for
/// replaying a finding by hand (`FUZZ_TRACE=1 ./fuzz_x crash-file`).
inline bool tracing()
{
    static const bool on = std::getenv("FUZZ_TRACE") != nullptr;
    return on;
}

/// Ends the run as a finding when a promise of the code under test is broken.
#define FUZZ_REQUIRE(condition)                                                                    \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #condition);   \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

} // namespace quelvo::fuzz
