/*
 * Keeps the list free of repeats and empty paths, with add() moving a known path to the front.
 */
#include "animator/files/RecentFolders.hpp"

#include <algorithm>

namespace quelvo
{

RecentFolders::RecentFolders(const std::vector<std::string>& stored)
{
    for (const std::string& path : stored)
    {
        // Counts kept entries, so skipped ones take no room: 12 stored paths with 2 repeats still
        // fill all 10 places.
        if (mPaths.size() == scCapacity)
            break;
        if (!path.empty() && std::find(mPaths.begin(), mPaths.end(), path) == mPaths.end())
            mPaths.push_back(path);
    }
}

void RecentFolders::add(const std::string& path)
{
    if (path.empty())
        return;
    remove(path);
    mPaths.insert(mPaths.begin(), path);
    if (mPaths.size() > scCapacity)
        mPaths.resize(scCapacity);
}

void RecentFolders::remove(const std::string& path)
{
    mPaths.erase(std::remove(mPaths.begin(), mPaths.end(), path), mPaths.end());
}

} // namespace quelvo
