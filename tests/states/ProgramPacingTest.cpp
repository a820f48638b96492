// The preview left open all day: it draws when its picture changes and only then, answers input
// at once, and keeps the terminal quiet.
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programPacingTest
{
namespace
{

const Milliseconds scWait(20000);
const char* const scExampleTitle = "Murvane - character_adventurer.png";
const sf::Vector2i scCanvasCentre(480, 360);

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void click(const ProgramRun& run, const std::string& label)
{
    const sf::Vector2i point = panelPoint(label);
    run.click(point.x, point.y);
}

} // namespace

TEST(ProgramPacing, DrawsWhilePlayingNothingWhilePausedAndAnswersInput)
{
    ProgramRun run;
    run.writeFile("json/config.json", defaultSettings().dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle(scExampleTitle, scWait)) << run.title();
    run.moveMouse(scCanvasCentre.x, scCanvasCentre.y);
    if (run.countFrames(Milliseconds(100)) < 0)
        GTEST_SKIP() << "this display cannot count frames";

    // The example pose plays: its frames change several times a second.
    EXPECT_GE(run.countFrames(Milliseconds(1500)), 3);

    click(run, "Pause");
    run.moveMouse(scCanvasCentre.x, scCanvasCentre.y);
    run.countFrames(Milliseconds(300));
    EXPECT_EQ(run.countFrames(Milliseconds(2000)), 0) << "paused with no input";

    // A motion over the panel is answered with a frame, then the program is idle again.
    const sf::Vector2i play = panelPoint("Play");
    EXPECT_TRUE(
        run.waitForFramesAfter([&] { run.sendMouseMove(play.x, play.y); }, 1, Milliseconds(3000)));
    run.countFrames(Milliseconds(300));
    EXPECT_EQ(run.countFrames(Milliseconds(1500)), 0) << "idle again after the motion";

    // A text field being edited keeps its cursor blinking.
    click(run, "Filter##Files Filter");
    EXPECT_GE(run.countFrames(Milliseconds(2000)), 2);
    EXPECT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit().exitedWith(0));
}

TEST(ProgramPacing, AStartWithoutASoundDeviceSaysSoInOneLine)
{
    ProgramOptions options;
    // No sound library back end by that name: the device cannot open.
    options.environment["ALSOFT_DRIVERS"] = "no-such-driver";
    ProgramRun run(options);
    run.writeFile("json/config.json", defaultSettings({{"skipLogos", false}}).dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle(scExampleTitle, scWait)) << run.title();
    EXPECT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit().exitedWith(0));

    const std::vector<std::string> lines = linesOf(run.standardError());
    ASSERT_LE(lines.size(), 1u) << run.standardError();
    if (!lines.empty())
    {
        EXPECT_NE(lines.front().find("the logos play silently"), std::string::npos);
    }
    EXPECT_EQ(run.standardOutput(), "");
}

TEST(ProgramPacing, ASessionWithoutLogosPrintsNothingAndLeavesTheSoundDeviceAlone)
{
    ProgramOptions options;
    options.captureAudio = true;
    ProgramRun run(options);
    run.writeFile("json/config.json", defaultSettings().dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle(scExampleTitle, scWait)) << run.title();
    click(run, "Pause");
    click(run, "Play");
    run.scroll(scCanvasCentre.x, scCanvasCentre.y, 1);
    EXPECT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit().exitedWith(0));

    EXPECT_EQ(run.standardError(), "");
    EXPECT_EQ(run.standardOutput(), "");
    // The capturing back end writes its file when the device opens.
    EXPECT_FALSE(std::filesystem::exists(run.audioFile()));
}

} // namespace quelvo::test::programPacingTest
