#include "animator/files/FileWatch.hpp"

#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using quelvo::FileStamp;
using quelvo::FileWatch;

namespace
{

FileStamp stamp(std::int64_t modified, std::int64_t size = 10)
{
    return {true, modified, size, 1};
}

sf::Time ms(int milliseconds)
{
    return sf::milliseconds(milliseconds);
}

} // namespace

TEST(FileWatch, LoadsOnceAChangeHasSettled)
{
    struct Poll
    {
        FileStamp stamp;
        int at;
        bool load;
    };
    // Loaded: stamp(1). A save that writes for 200 ms, then stays.
    const std::vector<Poll> polls = {
        {stamp(1), 0, false},       {stamp(2, 4), 100, false},  {stamp(3, 8), 200, false},
        {stamp(4, 12), 300, false}, {stamp(4, 12), 400, false}, {stamp(4, 12), 450, true},
    };
    FileWatch watch(stamp(1));
    for (const Poll& poll : polls)
    {
        SCOPED_TRACE(poll.at);
        EXPECT_EQ(watch.poll(poll.stamp, ms(poll.at)), poll.load);
    }
    watch.loaded();
    EXPECT_FALSE(watch.poll(stamp(4, 12), ms(1000))) << "loaded: nothing more to do";

    // Back to the stamp that was loaded before a change settled: nothing.
    EXPECT_FALSE(watch.poll(stamp(5), ms(1100)));
    EXPECT_FALSE(watch.poll(stamp(4, 12), ms(1200)));
    EXPECT_FALSE(watch.poll(stamp(4, 12), ms(2000)));

    // Deleted: that is a change like any other.
    EXPECT_FALSE(watch.poll({}, ms(3000)));
    EXPECT_TRUE(watch.poll({}, ms(3200)));
}

TEST(FileWatch, AFailedLoadIsTriedAgainAFewTimes)
{
    FileWatch watch(stamp(1));
    watch.poll(stamp(2), ms(0));
    int tries = 0;
    bool gaveUp = false;
    for (int at = 0; at < 5000; at += 100)
    {
        if (watch.poll(stamp(2), ms(at)))
        {
            ++tries;
            gaveUp = watch.failed(ms(at));
        }
    }
    EXPECT_EQ(tries, FileWatch::scMaxTries);
    EXPECT_TRUE(gaveUp);

    // The next save starts over.
    watch.poll(stamp(3), ms(6000));
    EXPECT_TRUE(watch.poll(stamp(3), ms(6200)));
}

TEST(FileWatch, StampsTellEverySaveApart)
{
    quelvo::test::TempDir dir;
    const std::string path = dir.file("sheet.png");
    EXPECT_FALSE(quelvo::stampOf(path).exists);
    dir.write("sheet.png", "first");
    const FileStamp first = quelvo::stampOf(path);
    EXPECT_TRUE(first.exists);

    // Renamed over: same size, same time stamp possible, another inode.
    dir.write("new.png", "fresh");
    std::filesystem::last_write_time(dir.file("new.png"), std::filesystem::last_write_time(path));
    std::filesystem::rename(dir.file("new.png"), path);
    EXPECT_NE(quelvo::stampOf(path), first);

    // Written in place with another length.
    const FileStamp renamed = quelvo::stampOf(path);
    dir.write("sheet.png", "longer content");
    EXPECT_NE(quelvo::stampOf(path), renamed);
}
