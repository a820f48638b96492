/*
 * Turns a series of polled stamps into moments to load: a stamp unlike the last one seen restarts
 * the wait, and once it has held for scSettleSeconds poll() answers true on each call until
 * loaded(), failed() or another stamp.
 */
#include "animator/files/FileWatch.hpp"

#include <sys/stat.h>

namespace quelvo
{

FileStamp stampOf(const std::string& path)
{
    struct stat info
    {
    };
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return {};
    FileStamp stamp;
    stamp.exists = true;
    stamp.modifiedNs =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.size = static_cast<std::int64_t>(info.st_size);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    return stamp;
}

FileWatch::FileWatch(const FileStamp& loaded)
    : mLoaded(loaded), mSeen(loaded), mSeenSince(sf::Time::Zero), mFailures(0)
{
}

bool FileWatch::poll(const FileStamp& stamp, sf::Time now)
{
    if (stamp != mSeen)
    {
        mSeen = stamp;
        mSeenSince = now;
        mFailures = 0;
        return false;
    }
    if (stamp == mLoaded || mFailures >= scMaxTries)
        return false;
    return now - mSeenSince >= sf::seconds(scSettleSeconds);
}

void FileWatch::loaded()
{
    mLoaded = mSeen;
    mFailures = 0;
}

bool FileWatch::failed(sf::Time now)
{
    ++mFailures;
    // Restarts the wait, so the next try comes scSettleSeconds later and not on the very next
    // poll.
    mSeenSince = now;
    return mFailures >= scMaxTries;
}

void FileWatch::reset(const FileStamp& stamp)
{
    mLoaded = stamp;
    mSeen = stamp;
    mFailures = 0;
}

} // namespace quelvo
