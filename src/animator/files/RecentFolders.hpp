#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quelvo
{

/// The folders and archives opened last, newest first, each once, at most
/// scCapacity of them.
class RecentFolders
{
public:
    static constexpr std::size_t scCapacity = 10;

    /// The list as stored: empty entries and repeats are left out, and only
    /// the first scCapacity are kept.
    explicit RecentFolders(const std::vector<std::string>& stored = {});

    /// Puts `path` first, removing it from further down; the oldest goes when
    /// the list is full. An empty path changes nothing.
    void add(const std::string& path);

    /// Removes `path` when it is listed.
    void remove(const std::string& path);

    const std::vector<std::string>& paths() const { return mPaths; }

private:
    std::vector<std::string> mPaths;
};

} // namespace quelvo
