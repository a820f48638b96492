// A replacement killed at any moment leaves the file whole: as it was, or as it was to be
// written. A child process replaces a large file and is killed at random moments spread over the
// whole write, many times; the temporary files the kills leave are cleared by a later write once
// they are old enough to belong to no write still under way.
#include "framework/AtomicFile.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <thread>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::atomicFileTest
{
namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Large enough that a write takes a few milliseconds, so that kills land inside its every part:
// the temporary file's creation, its writing, the flush, the rename.
const std::size_t scBytes = 1u << 20;
const int scKills = 60;

std::string content(char fill)
{
    std::string bytes(scBytes, fill);
    bytes.front() = '{';
    bytes.back() = '}';
    return bytes;
}

/// The temporary files beside `name` in `folder`.
std::vector<fs::path> temporariesOf(const std::string& folder, const std::string& name)
{
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(name + ".tmp-", 0) == 0)
            found.push_back(entry.path());
    return found;
}

/// Starts a child that replaces `path` with `bytes` and ends; its pid.
pid_t startReplacing(const std::string& path, const std::string& bytes)
{
    const pid_t child = fork();
    if (child == 0)
    {
        try
        {
            replaceFile(path, bytes);
        }
        catch (...)
        {
            _exit(2);
        }
        // No exit handlers: the test process's own (the leak check among them) are not the
        // child's.
        _exit(0);
    }
    return child;
}

unsigned seedFromEnvironment()
{
    if (const char* seed = std::getenv("MURVANE_KILL_SEED"))
        return static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
    return std::random_device()();
}

} // namespace

TEST(AtomicFile, KilledAtAnyMomentTheFileIsAsBeforeOrAsWritten)
{
    TempDir dir;
    const std::string path = dir.file("settings.json");
    const std::string before = content('b');
    const std::string after = content('a');

    // How long a whole replacement takes from the fork, so that the kills spread over all of it.
    long spanUs = 0;
    for (int i = 0; i < 3; ++i)
    {
        writeFile(path, before);
        const auto started = Clock::now();
        const pid_t child = startReplacing(path, after);
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        spanUs = std::max<long>(
            spanUs,
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count());
        ASSERT_EQ(readFile(path), after);
    }

    const unsigned seed = seedFromEnvironment();
    SCOPED_TRACE("MURVANE_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    std::map<std::string, int> outcomes;
    std::size_t leftBehind = 0;
    for (int i = 0; i < scKills; ++i)
    {
        writeFile(path, before);
        const long delayUs = std::uniform_int_distribution<long>(0, spanUs * 5 / 4)(random);
        const pid_t child = startReplacing(path, after);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "kill " << i << " after " << delayUs << " us: status " << status;

        const std::string found = readFile(path);
        const bool whole = found == before || found == after;
        EXPECT_TRUE(whole) << "kill " << i << " after " << delayUs << " us left " << found.size()
                           << " bytes";
        const std::size_t temporaries = temporariesOf(dir.path(), "settings.json").size();
        EXPECT_LE(temporaries, leftBehind + 1) << "a kill leaves at most its own temporary file";
        ++outcomes[std::string(found == after ? "as written"
                               : whole        ? "as before"
                                              : "damaged") +
                   (temporaries > leftBehind ? ", its temporary file left" : "")];
        leftBehind = temporaries;
    }

    // What the kills left goes with the next write once it is older than any write under way
    // can be; a newer one stays, as it may be another copy's write in progress.
    const std::vector<fs::path> left = temporariesOf(dir.path(), "settings.json");
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (std::size_t i = 0; i < left.size(); ++i)
        if (i != 0)
            fs::last_write_time(left[i], hourAgo);
    replaceFile(path, after);
    EXPECT_EQ(readFile(path), after);
    const std::vector<fs::path> remaining = temporariesOf(dir.path(), "settings.json");
    EXPECT_EQ(remaining.size(), left.empty() ? 0u : 1u);
    if (!left.empty() && !remaining.empty())
    {
        EXPECT_EQ(remaining.front(), left.front()) << "the recent one stays";
    }

    std::cout << "[ figures  ] " << scKills << " kills (seed " << seed << ") over " << spanUs
              << " us a replacement of " << (scBytes >> 20) << " MiB:\n";
    for (const auto& [outcome, count] : outcomes)
        std::cout << "[ figures  ]   " << outcome << ": " << count << "\n";
}

} // namespace quelvo::test::atomicFileTest
