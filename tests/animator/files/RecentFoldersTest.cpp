/*
 * Checks a list of recently used folders through its public calls: it is built from stored paths,
 * changed by adding and removing, and read back whole. One table drives building and adding, and a
 * second test covers removal.
 */
#include "animator/files/RecentFolders.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quelvo::RecentFolders;

TEST(RecentFolders, NewestFirstEachOnceAtMostTen)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> stored;
        std::vector<std::string> added;
        std::vector<std::string> expected;
    };
    // Paths /f0 to /f10, one more than the list keeps, so building from them must drop /f10.
    std::vector<std::string> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back("/f" + std::to_string(i));
    const std::vector<std::string> firstTen(eleven.begin(), eleven.begin() + 10);
    // Adding /new to the full list /f0 to /f9 puts it in front and pushes out /f9, which leaves
    // /new and then /f0 to /f8.
    std::vector<std::string> newestTen = {"/new"};
    newestTen.insert(newestTen.end(), eleven.begin(), eleven.begin() + 9);
    for (const Case& c : std::vector<Case>{
             {"into an empty list", {}, {"/a", "/b"}, {"/b", "/a"}},
             {"an old one comes to the front", {"/a", "/b", "/c"}, {"/c"}, {"/c", "/a", "/b"}},
             {"the first stays first", {"/a", "/b"}, {"/a"}, {"/a", "/b"}},
             {"stored repeats and blanks are dropped", {"/a", "", "/a", "/b"}, {}, {"/a", "/b"}},
             {"a long stored list is cut", eleven, {}, firstTen},
             {"the oldest goes when full", firstTen, {"/new"}, newestTen},
             {"an empty path changes nothing", {"/a"}, {""}, {"/a"}},
         })
    {
        SCOPED_TRACE(c.name);
        RecentFolders recent(c.stored);
        for (const std::string& path : c.added)
            recent.add(path);
        EXPECT_EQ(recent.paths(), c.expected);
    }
}

TEST(RecentFolders, RemovingLeavesTheOthersInOrder)
{
    RecentFolders recent({"/a", "/b", "/c"});
    recent.remove("/b");
    EXPECT_EQ(recent.paths(), (std::vector<std::string>{"/a", "/c"}));
    // Removing a path that isn't in the list is allowed and changes nothing.
    recent.remove("/not/there");
    EXPECT_EQ(recent.paths(), (std::vector<std::string>{"/a", "/c"}));
}
