// The settings and style files are never lost: the real program is killed at random moments of
// its start, its run and its shutdown (while it writes them), again and again on the same tree,
// and two copies of it close on one tree. Afterwards each file is whole, either as it was or as
// the program meant to write it.
#include "reliability/ReliabilitySupport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <thread>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::settingsKillTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;
using Files = std::map<std::string, std::string>;

// The program's writes go through the atomic replacement, whose every moment the AtomicFile unit
// test kills in; these runs prove that the program's start, run, close and writes use it: each
// phase twice, the writes three times (at each aim once). MURVANE_KILL_RUNS asks for more.
int killRuns()
{
    if (const char* runs = std::getenv("MURVANE_KILL_RUNS"))
        return std::max(1, std::atoi(runs));
    return 9;
}
// Large members make each write take long enough for a kill to land inside it.
const std::size_t scPaddingBytes = 512 << 10;

/// True once a temporary file of a replacing write of `target` ("json/" for any) that is not in
/// `earlier` shows in the json folder.
bool writingStarted(const ProgramRun& run, const Files& earlier,
                    const std::string& target = "json/")
{
    std::error_code error;
    for (fs::directory_iterator it(run.path("json"), error), end; !error && it != end;
         it.increment(error))
    {
        const std::string name = "json/" + it->path().filename().string();
        if (name.rfind(target, 0) == 0 && name.find(".tmp-") != std::string::npos &&
            earlier.count(name) == 0)
            return true;
    }
    return false;
}

/// Every regular file of the tree's json folder and the window-layout file, by relative path.
Files userFiles(const ProgramRun& run)
{
    Files files;
    std::error_code error;
    for (fs::directory_iterator it(run.path("json"), error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file())
            files["json/" + it->path().filename().string()] =
                run.readFile("json" / it->path().filename()).value_or("");
    if (const std::optional<std::string> ini = run.readFile("data/imgui.ini"))
        files["data/imgui.ini"] = *ini;
    return files;
}

/// Puts `files` into the tree; temporary files among them get a time an hour back, as left by
/// a crash in an earlier session.
void putUserFiles(ProgramRun& run, const Files& files)
{
    run.removePath("json");
    run.removePath("data/imgui.ini");
    fs::create_directories(run.path("json"));
    for (const auto& [name, content] : files)
    {
        run.writeFile(name, content);
        if (name.find(".tmp-") != std::string::npos)
            fs::last_write_time(run.path(name),
                                fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
}

/// The temporary files of `target`'s replacing writes among `files` that are not in `earlier`.
int temporaryFilesOf(const Files& files, const std::string& target, const Files& earlier = {})
{
    int count = 0;
    for (const auto& entry : files)
        if (entry.first.rfind(target + ".tmp-", 0) == 0 && earlier.count(entry.first) == 0)
            ++count;
    return count;
}

std::string describe(const std::optional<std::string>& content, const std::string& before,
                     const std::string& after)
{
    if (!content)
        return "missing";
    if (*content == before)
        return "as before";
    if (*content == after)
        return "as written";
    return "other (" + std::to_string(content->size()) + " bytes)";
}

unsigned seedFromEnvironment()
{
    if (const char* seed = std::getenv("MURVANE_KILL_SEED"))
        return static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
    return std::random_device()();
}

TEST(SettingsNeverLost, KilledAtRandomMomentsEachFileIsAsBeforeOrAsWritten)
{
    // The files as a user's earlier run left them: compact, and with members the program does
    // not know, so that what it writes differs from them in every byte after the first.
    json settings = quickStartSettings();
    settings["notes"] = std::string(scPaddingBytes, 'n');
    const Files before = {
        {"json/config.json", settings.dump()},
        {"json/imgui.json",
         json{{"io", {{"fontSize", 16}}}, {"notes", std::string(scPaddingBytes, 's')}}.dump()}};

    // What the program writes when it closes normally on those files.
    Files written;
    long closeMs = 0;
    long writeMs = 0;
    {
        ProgramRun run;
        putUserFiles(run, before);
        run.start();
        ASSERT_TRUE(run.waitForWindow());
        run.settle(5);
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_TRUE(run.requestClose());
        waitFor([&] { return writingStarted(run, before) || !run.running(); }, Milliseconds(5000),
                Milliseconds(0));
        const auto writing = std::chrono::steady_clock::now();
        ASSERT_TRUE(run.waitForExit().exitedWith(0)) << run.standardError();
        const auto ended = std::chrono::steady_clock::now();
        closeMs =
            static_cast<long>(std::chrono::duration_cast<Milliseconds>(ended - asked).count());
        writeMs =
            static_cast<long>(std::chrono::duration_cast<Milliseconds>(ended - writing).count());
        written = userFiles(run);
    }
    ASSERT_NE(written["json/config.json"], before.at("json/config.json"));
    ASSERT_NE(written["json/imgui.json"], before.at("json/imgui.json"));
    // Written again from what it wrote, it writes the same: either content may be "before".
    ASSERT_TRUE(parsedJson(written["json/config.json"]));
    ASSERT_TRUE(parsedJson(written["json/imgui.json"]));

    const unsigned seed = seedFromEnvironment();
    std::mt19937 random(seed);
    SCOPED_TRACE("MURVANE_KILL_SEED=" + std::to_string(seed));

    Files carried = before;
    std::map<std::string, int> outcomes;
    int staleConfig = 0;
    int staleStyle = 0;
    int damagedLayouts = 0;
    const int kills = killRuns();
    for (int i = 0; i < kills; ++i)
    {
        // The last phase waits for the first replacing write to begin, then kills within the
        // few milliseconds the writes take.
        const char* const phases[] = {"start-up", "running", "shutdown", "writing"};
        const int phase = (i + 3) % 4;
        // Each run starts from what the last kill left, but with both files as before, so that
        // every kill meets a write that changes them.
        for (const auto& [name, content] : before)
            carried[name] = content;
        ProgramRun run;
        putUserFiles(run, carried);
        const std::string configBefore = carried.at("json/config.json");
        const std::string styleBefore = carried.at("json/imgui.json");
        run.start();

        long delayUs = 0;
        if (phase == 0)
        {
            delayUs = std::uniform_int_distribution<long>(0, 400000)(random);
        }
        else
        {
            ASSERT_TRUE(run.waitForWindow()) << run.standardError();
            if (phase == 1)
            {
                delayUs = std::uniform_int_distribution<long>(0, 400000)(random);
            }
            else
            {
                run.settle(2);
                ASSERT_TRUE(run.requestClose());
                if (phase == 2)
                {
                    delayUs = std::uniform_int_distribution<long>(0, (closeMs + 20) * 1000)(random);
                }
                else
                {
                    // The files are written one after the other, each in a few milliseconds:
                    // the kill aims at the start of one of them, or anywhere in the writes.
                    const char* const targets[] = {"json/imgui.json", "json/config.json", "json/"};
                    const int aim = (i / 4) % 3;
                    waitFor(
                        [&]
                        { return writingStarted(run, carried, targets[aim]) || !run.running(); },
                        Milliseconds(5000), Milliseconds(0));
                    const long spanUs = aim < 2 ? 3000 : writeMs * 1000;
                    delayUs = std::uniform_int_distribution<long>(0, spanUs)(random);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        run.kill(SIGKILL);
        const ExitStatus status = run.waitForExit();
        EXPECT_TRUE(status.signal == SIGKILL || status.exitedWith(0))
            << "exit " << status.exitCode << " signal " << status.signal;

        const Files after = userFiles(run);
        const std::string trace = std::string(phases[phase]) + " +" + std::to_string(delayUs) +
                                  " us, run " + std::to_string(i);
        for (const auto& [name, was] : {std::pair{std::string("json/config.json"), configBefore},
                                        std::pair{std::string("json/imgui.json"), styleBefore}})
        {
            const auto found = after.find(name);
            const std::optional<std::string> content =
                found == after.end() ? std::nullopt : std::optional(found->second);
            const std::string outcome = describe(content, was, written.at(name));
            ++outcomes[std::string(phases[phase]) + ": " + name + " " + outcome];
            EXPECT_TRUE(content && (*content == was || *content == written.at(name)))
                << trace << ": " << name << " is " << outcome;
            EXPECT_TRUE(parsedJson(content)) << trace << ": " << name;
        }
        const int newConfigTemps = temporaryFilesOf(after, "json/config.json", carried);
        const int newStyleTemps = temporaryFilesOf(after, "json/imgui.json", carried);
        EXPECT_LE(newConfigTemps, 1) << trace;
        EXPECT_LE(newStyleTemps, 1) << trace;
        staleConfig += newConfigTemps;
        staleStyle += newStyleTemps;
        // The UI library writes its layout file in place; it is only counted here.
        const auto ini = after.find("data/imgui.ini");
        if (ini != after.end() && ini->second != written["data/imgui.ini"] &&
            (carried.count("data/imgui.ini") == 0 || ini->second != carried.at("data/imgui.ini")))
            ++damagedLayouts;
        carried = after;
    }

    // What the kills left goes with the next normal close.
    const int staleLeft = temporaryFilesOf(carried, "json/config.json") +
                          temporaryFilesOf(carried, "json/imgui.json");
    {
        ProgramRun run;
        putUserFiles(run, carried);
        run.start();
        ASSERT_TRUE(run.waitForWindow());
        run.settle(2);
        ASSERT_TRUE(run.requestClose());
        const ExitStatus status = run.waitForExit();
        ASSERT_TRUE(status.exitedWith(0)) << status.exitCode << " " << status.signal << " "
                                          << status.timedOut << run.standardError();
        const Files after = userFiles(run);
        EXPECT_EQ(temporaryFilesOf(after, "json/config.json"), 0);
        EXPECT_EQ(temporaryFilesOf(after, "json/imgui.json"), 0);
    }

    std::cout << "[ figures  ] " << kills << " kills (seed " << seed << "), close takes " << closeMs
              << " ms unkilled, its writes " << writeMs << " ms\n";
    for (const auto& [outcome, count] : outcomes)
        std::cout << "[ figures  ]   " << outcome << ": " << count << "\n";
    std::cout << "[ figures  ] stale temporary files left: " << staleConfig
              << " beside config.json, " << staleStyle << " beside imgui.json over all kills, "
              << staleLeft
              << " of them still there after the last kill (all gone after the next normal close);"
              << " window-layout files left partial: " << damagedLayouts << std::endl;
}

/// A second copy of the program started in `tree` (the working directory of another run).
ProgramOptions copyIn(const fs::path& tree)
{
    ProgramOptions options;
    options.assets.clear();
    options.binary = "/bin/sh";
    options.arguments = {"-c", "cd '" + tree.string() + "' && exec '" +
                                   fs::absolute(defaultBinary()).string() + "'"};
    return options;
}

int savedZoom(const ProgramRun& run)
{
    const std::optional<json> settings = parsedJson(run.readFile("json/config.json"));
    return settings ? settings->value("zoomLevel", -1) : -1;
}

/// Starts both, zooms each to its own level (from 4, one wheel click a level), then closes them
/// in the order given, each waited for when `oneAfterTheOther`.
void runBoth(ProgramRun& tree, ProgramRun& a, int zoomA, ProgramRun& b, int zoomB,
             bool oneAfterTheOther)
{
    tree.writeFile("json/config.json", quickStartSettings().dump());
    a.start();
    b.start();
    ASSERT_TRUE(a.waitForWindow()) << a.standardError();
    ASSERT_TRUE(b.waitForWindow()) << b.standardError();
    a.scroll(480, 360, zoomA - 4);
    b.scroll(480, 360, zoomB - 4);
    ASSERT_TRUE(a.requestClose());
    if (oneAfterTheOther)
    {
        ASSERT_TRUE(a.waitForExit().exitedWith(0));
    }
    ASSERT_TRUE(b.requestClose());
    EXPECT_TRUE(a.waitForExit().exitedWith(0)) << a.standardError();
    EXPECT_TRUE(b.waitForExit().exitedWith(0)) << b.standardError();
}

TEST(SettingsNeverLost, TwoCopiesOnOneTreeTheLaterWriterWins)
{
    ProgramRun first;
    {
        ProgramRun second(copyIn(first.root()));
        runBoth(first, first, 6, second, 2, true);
    }
    EXPECT_EQ(savedZoom(first), 2);
    {
        ProgramRun third(copyIn(first.root()));
        ProgramRun fourth(copyIn(first.root()));
        runBoth(first, fourth, 3, third, 7, true);
    }
    EXPECT_EQ(savedZoom(first), 7);
    {
        // Closed at the same moment: one of the two, whole.
        ProgramRun fifth(copyIn(first.root()));
        ProgramRun sixth(copyIn(first.root()));
        runBoth(first, fifth, 5, sixth, 1, false);
    }
    const int zoom = savedZoom(first);
    EXPECT_TRUE(zoom == 5 || zoom == 1) << zoom;
    EXPECT_TRUE(parsedJson(first.readFile("json/imgui.json")));
    std::error_code error;
    for (fs::directory_iterator it(first.path("json"), error), end; !error && it != end;
         it.increment(error))
        EXPECT_EQ(it->path().filename().string().find(".tmp-"), std::string::npos) << it->path();
}

} // namespace
} // namespace quelvo::test::settingsKillTest
