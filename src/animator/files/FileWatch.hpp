#pragma once

#include <SFML/System/Time.hpp>

#include <cstdint>
#include <string>

namespace quelvo
{

/// What a file looks like from outside: enough to tell that it changed
/// however it was saved (written in place, renamed over, deleted and made
/// again).
struct FileStamp
{
    bool exists = false;
    std::int64_t modifiedNs = 0;
    std::int64_t size = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileStamp& other) const
    {
        return exists == other.exists && modifiedNs == other.modifiedNs && size == other.size &&
               inode == other.inode;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

/// The stamp of the file or folder at `path` now; not existing when it cannot
/// be read.
FileStamp stampOf(const std::string& path);

/// Decides when a watched file is worth loading again: once its stamp
/// differs from the one loaded and has stayed the same for a moment (a save
/// in progress keeps changing it). A load that fails is tried again after
/// another moment, a few times; then the watch waits for the next change.
/// Works from the stamps and times it is given: it reads nothing itself.
class FileWatch
{
public:
    /// How long a changed stamp must stay the same before a load.
    static constexpr float scSettleSeconds = 0.15f;
    /// Loads of one stamp tried before the watch gives up on it.
    static constexpr int scMaxTries = 3;

    /// A watch of a file whose loaded state has `loaded` as its stamp.
    explicit FileWatch(const FileStamp& loaded = {});

    /// Takes the stamp read at `now` (time since any fixed start); true when
    /// the file should be loaded now.
    bool poll(const FileStamp& stamp, sf::Time now);

    /// The load of the last polled stamp worked: that is the state now.
    void loaded();

    /// The load of the last polled stamp failed; returns true when it has
    /// failed too often to be tried again before the file changes.
    bool failed(sf::Time now);

    /// Forgets everything and takes `stamp` as loaded (another file).
    void reset(const FileStamp& stamp);

private:
    FileStamp mLoaded;
    FileStamp mSeen;
    sf::Time mSeenSince;
    int mFailures;
};

} // namespace quelvo
