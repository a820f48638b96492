// Proves the program harness against a small stand-in program (fixture/FixtureWindow.cc), so
// that a failing program test points at the program, not at the harness.
#include "support/ProgramHarness.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::harnessSelfTest
{
namespace
{

namespace fs = std::filesystem;

// The stand-in's colours: at start, after a click, after the space key.
const sf::Color scStartColor(32, 64, 192);
const sf::Color scClickColor(48, 192, 80);
const sf::Color scKeyColor(200, 40, 40);

ProgramOptions fixtureOptions()
{
    ProgramOptions options;
    options.binary = MURVANE_HARNESS_FIXTURE;
    options.assets.clear();
    return options;
}

bool showsColor(const ProgramRun& run, sf::Color color)
{
    const sf::Image shot = run.capture();
    for (const auto& [x, y] : {std::pair{0u, 0u}, {99u, 49u}, {140u, 70u}, {1279u, 719u}})
        if (!colorNear(shot.getPixel(x, y), color))
            return false;
    // The stand-in's white marker spans (100,50) to (139,69).
    return colorNear(shot.getPixel(100, 50), sf::Color::White) &&
           colorNear(shot.getPixel(139, 69), sf::Color::White);
}

bool waitForColor(const ProgramRun& run, sf::Color color)
{
    return waitFor([&] { return showsColor(run, color); }, Milliseconds(20000), Milliseconds(50));
}

/// A small run-time tree with the files a first start must not see.
class SourceTree
{
public:
    SourceTree()
    {
        std::string pattern = (fs::temp_directory_path() / "murvane-source-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        mRoot = pattern;
        for (const char* file :
             {"json/config.json", "json/imgui.json", "json/notes.txt", "data/imgui.ini",
              "data/sheets/walk.json", "textures/logo.png", "audio/sfx/beep.wav"})
        {
            fs::create_directories((mRoot / file).parent_path());
            std::ofstream(mRoot / file) << file;
        }
        fs::create_directories(mRoot / "fonts");
    }
    ~SourceTree() { fs::remove_all(mRoot); }
    const fs::path& root() const { return mRoot; }

private:
    fs::path mRoot;
};

TEST(ProgramHarness, CopiesTheTreeWithoutUserFilesAndAppliesChanges)
{
    const SourceTree source;
    ProgramOptions options = fixtureOptions();
    options.assets = source.root();
    ProgramRun run(options);

    EXPECT_NE(run.root(), source.root());
    EXPECT_EQ(run.readFile("json/notes.txt"), "json/notes.txt");
    EXPECT_EQ(run.readFile("data/sheets/walk.json"), "data/sheets/walk.json");
    EXPECT_EQ(run.readFile("textures/logo.png"), "textures/logo.png");
    EXPECT_EQ(run.readFile("audio/sfx/beep.wav"), "audio/sfx/beep.wav");
    EXPECT_TRUE(fs::is_directory(run.path("fonts")));
    EXPECT_FALSE(run.exists("json/config.json"));
    EXPECT_FALSE(run.exists("json/imgui.json"));
    EXPECT_FALSE(run.exists("data/imgui.ini"));

    run.writeFile("json/imgui.json", "{}");
    run.writeFile("data/new/deep.txt", "x");
    run.removePath("textures");
    EXPECT_EQ(run.readFile("json/imgui.json"), "{}");
    EXPECT_EQ(run.readFile("data/new/deep.txt"), "x");
    EXPECT_FALSE(run.exists("textures"));
    EXPECT_EQ(run.readFile("textures/logo.png"), std::nullopt);
    // The source stays as it was.
    EXPECT_TRUE(fs::exists(source.root() / "textures/logo.png"));
    EXPECT_FALSE(fs::exists(source.root() / "data/new"));

    ProgramOptions everything = options;
    everything.skipUserFiles = false;
    ProgramRun full(everything);
    EXPECT_EQ(full.readFile("json/config.json"), "json/config.json");
    EXPECT_EQ(full.readFile("data/imgui.ini"), "data/imgui.ini");
}

TEST(ProgramHarness, ReportsAFailedStartWithItsOutputAndExitCode)
{
    ProgramRun run(fixtureOptions());
    run.writeFile("json/config.json", "fail");
    run.start();
    const ExitStatus status = run.waitForExit();
    EXPECT_TRUE(status.exitedWith(1));
    EXPECT_NE(run.standardOutput().find("\nEXCEPTION: asked to fail\n"), std::string::npos)
        << run.standardOutput();
    EXPECT_FALSE(run.waitForWindow(Milliseconds(2000)));
}

TEST(ProgramHarness, RefusesAMissingProgram)
{
    ProgramOptions options = fixtureOptions();
    options.binary = "/nonexistent/murvane";
    ProgramRun run(options);
    EXPECT_THROW(run.start(), std::runtime_error);
    EXPECT_FALSE(run.running());
}

TEST(ProgramHarness, FindsMovesAndCapturesTheWindow)
{
    ProgramRun run(fixtureOptions());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    EXPECT_EQ(run.windowPosition(), sf::Vector2i(0, 0));
    EXPECT_EQ(run.windowSize(), sf::Vector2u(1280, 720));
    EXPECT_EQ(run.title(), "Murvane");
    EXPECT_TRUE(waitForColor(run, scStartColor));

    ASSERT_TRUE(run.saveCapture(run.path("shot.png")));
    sf::Image saved;
    ASSERT_TRUE(saved.loadFromFile(run.path("shot.png").string()));
    EXPECT_EQ(saved.getSize(), sf::Vector2u(1280, 720));
    EXPECT_TRUE(colorNear(saved.getPixel(640, 360), scStartColor));
    EXPECT_TRUE(colorNear(saved.getPixel(120, 60), sf::Color::White));
    EXPECT_TRUE(run.waitForFrames(3));
}

// Input must arrive whether the program draws a thousand frames a second or a few: with slow
// frames many steps run back to back on one batch of events, where quick presses get lost.
class ProgramHarnessInput : public testing::TestWithParam<int>
{
};

TEST_P(ProgramHarnessInput, DeliversClicksWheelKeysAndText)
{
    ProgramOptions options = fixtureOptions();
    options.environment["FIXTURE_FRAME_DELAY_MS"] = std::to_string(GetParam());
    ProgramRun run(options);
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();

    // The stand-in only counts a button still down at the end of a step, so this also shows
    // that a click is held long enough.
    run.click(300, 200);
    EXPECT_TRUE(run.waitForOutput("press 0 300 200\n"));
    EXPECT_TRUE(run.waitForOutput("click 300 200\n")) << run.standardOutput();
    EXPECT_TRUE(waitForColor(run, scClickColor));
    run.click(1279, 719, 3);
    EXPECT_TRUE(run.waitForOutput("press 1 1279 719\n")) << run.standardOutput();

    // The stand-in prints a line when its tone starts, a second after its own start; on a
    // loaded machine that can fall between the wheel lines, whose order is what counts here.
    EXPECT_TRUE(run.waitForOutput("tone ")) << run.standardOutput();
    run.scroll(50, 60, 2);
    run.scroll(50, 60, -1);
    EXPECT_TRUE(run.waitForOutput("wheel 1\nwheel 1\nwheel -1\n")) << run.standardOutput();

    run.pressKey("ctrl+a");
    EXPECT_TRUE(run.waitForOutput("key 0 ctrl\n")) << run.standardOutput();
    run.pressKey("space");
    EXPECT_TRUE(waitForColor(run, scKeyColor));

    // Shifted letters, doubled and repeated letters and a character the US layout lacks; the
    // space typed above is already in the text.
    run.typeText("Hello, Zoë! Go on");
    EXPECT_TRUE(run.waitForTitle("Murvane -  Hello, Zoë! Go on")) << run.title();
    EXPECT_TRUE(run.waitForOutput("typed  Hello, Zoë! Go on\n")) << run.standardOutput();

    // Every press had its release: none was mistaken for auto-repeat.
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit().exitedWith(0));
    EXPECT_NE(run.standardOutput().find("keys held 0\n"), std::string::npos)
        << run.standardOutput();
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, ProgramHarnessInput, testing::Values(0, 150),
                         [](const testing::TestParamInfo<int>& info)
                         { return "FrameDelay" + std::to_string(info.param) + "ms"; });

TEST(ProgramHarness, ClosesLikeAWindowManager)
{
    ProgramRun run(fixtureOptions());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    EXPECT_TRUE(run.running());
    ASSERT_TRUE(run.requestClose());
    const ExitStatus status = run.waitForExit();
    EXPECT_TRUE(status.exitedWith(0)) << status.exitCode << ' ' << status.signal;
    EXPECT_FALSE(run.running());
    EXPECT_EQ(run.readFile("closed.txt"), "bye\n");
    EXPECT_NE(run.standardOutput().find("window open\n"), std::string::npos);
    EXPECT_TRUE(run.waitForExit().exitedWith(0));
}

TEST(ProgramHarness, CapturesTheSoundAtTheTimeItPlays)
{
    ProgramOptions options = fixtureOptions();
    options.captureAudio = true;
    ProgramRun run(options);
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForOutput("tone "));
    // The wave writer runs in real time: wait until it has written past the tone's start.
    ASSERT_TRUE(waitFor(
        [&]
        {
            const std::optional<WaveData> wave = readWave(run.audioFile());
            return wave && wave->frames() > wave->sampleRate * 17 / 10;
        },
        Milliseconds(20000), Milliseconds(100)));
    ASSERT_TRUE(run.requestClose());
    ASSERT_TRUE(run.waitForExit().exitedWith(0));

    const std::optional<WaveData> wave = readWave(run.audioFile());
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->sampleRate, 44100u);
    EXPECT_EQ(wave->channels, 2u);
    const std::optional<double> onset = wave->firstSoundAt(0.05f);
    ASSERT_TRUE(onset);
    // Played one second after start; the tolerance is wide because start-up is slow here.
    EXPECT_GT(*onset, 0.7);
    EXPECT_LT(*onset, 1.7);
    EXPECT_LT(wave->peak(0.0, *onset - 0.05), 0.01f);
    EXPECT_GT(wave->peak(*onset + 0.05, *onset + 0.4), 0.2f);
}

TEST(ProgramHarness, KillsOnRequestAndOnTimeout)
{
    ProgramRun killed(fixtureOptions());
    killed.start();
    ASSERT_TRUE(killed.waitForWindow()) << killed.standardError();
    killed.kill(SIGKILL);
    EXPECT_FALSE(killed.running());
    EXPECT_EQ(killed.waitForExit().signal, SIGKILL);
    EXPECT_FALSE(killed.exists("closed.txt"));

    ProgramRun hanging(fixtureOptions());
    hanging.start();
    ASSERT_TRUE(hanging.waitForWindow()) << hanging.standardError();
    const ExitStatus status = hanging.waitForExit(Milliseconds(300));
    EXPECT_TRUE(status.timedOut);
    EXPECT_EQ(status.signal, SIGKILL);
    EXPECT_FALSE(hanging.running());
}

TEST(ProgramHarness, ParallelRunsAreApartAndLeaveNothingBehind)
{
    pid_t pid = -1;
    fs::path folder;
    std::string socketFile;
    {
        ProgramRun first(fixtureOptions());
        ProgramRun second(fixtureOptions());
        first.start();
        second.start();
        ASSERT_TRUE(first.waitForWindow()) << first.standardError();
        ASSERT_TRUE(second.waitForWindow()) << second.standardError();
        EXPECT_NE(first.displayName(), second.displayName());

        first.click(10, 10);
        EXPECT_TRUE(first.waitForOutput("click 10 10\n"));
        EXPECT_TRUE(waitForColor(first, scClickColor));
        EXPECT_TRUE(showsColor(second, scStartColor));
        EXPECT_EQ(second.standardOutput().find("click"), std::string::npos);

        pid = first.pid();
        folder = first.root().parent_path();
        socketFile = "/tmp/.X11-unix/X" + first.displayName().substr(1);
        EXPECT_TRUE(fs::exists(socketFile));
    }
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_FALSE(fs::exists(folder));
    // The X server has gone: it removes its socket when it stops.
    EXPECT_FALSE(fs::exists(socketFile));
}

} // namespace
} // namespace quelvo::test::harnessSelfTest
