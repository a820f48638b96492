#include "framework/Application.hpp"
#include "support/TestSupport.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Window/Event.hpp>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using quelvo::Application;
using quelvo::Context;
using quelvo::State;
using quelvo::StateStack;
using quelvo::test::ScopedChdir;
using quelvo::test::TempDir;

namespace
{

const sf::Time scStep = sf::seconds(1.f / 60.f);

struct Counts
{
    int updates = 0;
    int draws = 0;
    int clearAfter = -1;
};

Counts gCounts;

class CountingState : public State
{
public:
    CountingState(StateStack& stack, Context& context) : State(stack, context) {}
    bool update(const sf::Time& dt) override
    {
        EXPECT_EQ(dt.asMicroseconds(), 16666);
        ++gCounts.updates;
        if (gCounts.updates == gCounts.clearAfter)
            requestStackClear();
        return false;
    }
    void draw() override { ++gCounts.draws; }
};

class ThrowingState : public State
{
public:
    ThrowingState(StateStack& stack, Context& context) : State(stack, context)
    {
        getContext().config.set<int>("/fromThrowingState", 1);
        throw std::runtime_error("the state could not be built");
    }
    bool update(const sf::Time&) override { return false; }
    void draw() override {}
};

// A state that lets `allowed` steps at a time pass quietly.
struct Quiet
{
    std::size_t allowed = 0;
    int full = 0;
    int quiet = 0;
    sf::Time quietTime;
    int moves = 0;
    // The full and quiet steps counted when the pointer's move arrived.
    int fullAtMove = -1;
    int quietAtMove = -1;
};

Quiet gQuiet;

class QuietState : public State
{
public:
    QuietState(StateStack& stack, Context& context) : State(stack, context) {}
    bool handleEvent(const sf::Event& event) override
    {
        if (event.type == sf::Event::MouseMoved && gQuiet.moves++ == 0)
        {
            gQuiet.fullAtMove = gQuiet.full;
            gQuiet.quietAtMove = gQuiet.quiet;
        }
        return false;
    }
    bool update(const sf::Time&) override
    {
        ++gQuiet.full;
        return false;
    }
    std::size_t quietSteps(const sf::Time&) const override { return gQuiet.allowed; }
    bool updateQuiet(const sf::Time& dt) override
    {
        ++gQuiet.quiet;
        gQuiet.quietTime += dt;
        return false;
    }
    void draw() override {}
};

const bool gRegistered = []
{
    StateStack::registerState<QuietState>("QuietState");
    StateStack::registerState<CountingState>("CountingState");
    StateStack::registerState<ThrowingState>("ThrowingState");
    return true;
}();

class ApplicationTest : public testing::Test
{
protected:
    ApplicationTest() : chdir(dir.path()) { gCounts = Counts(); }

    TempDir dir;
    ScopedChdir chdir;
};

} // namespace

TEST_F(ApplicationTest, TheStepIsSixteenThousandSixHundredSixtySixMicroseconds)
{
    EXPECT_EQ(scStep.asMicroseconds(), 16666);
}

TEST_F(ApplicationTest, StepsFollowTheAccumulatedTime)
{
    Application app("Murvane", 1280, 720, "config.json", 5);
    app.start("CountingState");
    EXPECT_EQ(app.advance(sf::microseconds(16665), scStep), 0u) << "below one step";
    EXPECT_EQ(app.advance(sf::microseconds(1), scStep), 1u) << "exactly one step is inclusive";
    EXPECT_EQ(gCounts.updates, 0) << "the first step creates the state at its end";

    EXPECT_EQ(app.advance(sf::seconds(1), scStep), 60u);
    EXPECT_EQ(gCounts.updates, 60);
    EXPECT_EQ(app.advance(sf::microseconds(16625), scStep), 0u) << "40 us carried over";
    EXPECT_EQ(app.advance(sf::microseconds(1), scStep), 1u);

    EXPECT_EQ(app.advance(sf::Time::Zero, scStep), 0u);
    app.render();
    app.render();
    EXPECT_EQ(gCounts.draws, 2) << "a frame is drawn without any step";
}

TEST_F(ApplicationTest, InputEndsAQuietStretchAndGoesToTheNextFullStep)
{
    gQuiet = Quiet();
    gQuiet.allowed = 2;
    Application app("Murvane", 320, 240, "config.json", 5);
    sf::RenderWindow& window = app.getContext().window;
    app.start("QuietState");
    sf::Clock clock;
    // The window's first frames and its own events take full steps; then,
    // with no input, steps pass quietly, each with the fixed step.
    for (int i = 0; i < 200 && gQuiet.quiet < 6; ++i)
        app.iterate(clock, scStep);
    ASSERT_GE(gQuiet.quiet, 6);
    EXPECT_EQ(gQuiet.quietTime, scStep * static_cast<sf::Int64>(gQuiet.quiet));
    EXPECT_EQ(app.quietSteps(scStep), 2u);

    // A stretch of ten minutes: only input can end it soon. Steps run as real time accrues, so
    // a loaded machine may run a few more before the move arrives; bound them by that time.
    gQuiet.allowed = 36000;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // The display is shared with other tests: another test's window may lie over this one,
    // where a warp's motion would go to it, and the pointer may already stand where a warp
    // would put it, which sends no motion. So the window comes to the top first, the pointer
    // goes where it does not stand, and both again while no motion has come.
    const auto handle = static_cast<::Window>(window.getSystemHandle());
    const auto warp = [&]
    {
        XRaiseWindow(display, handle);
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        XQueryPointer(display, handle, &root, &child, &rootX, &rootY, &x, &y, &buttons);
        XWarpPointer(display, None, handle, 0, 0, 0, 0, x == 40 ? 60 : 40, 30);
        XSync(display, False);
    };
    sf::Clock waited;
    warp();
    sf::Clock sinceWarp;
    const int quietBefore = gQuiet.quiet;
    std::size_t steps = 0;
    // Other events (the warp's crossing, the server's own) may end a sleep before the motion.
    while (gQuiet.moves == 0 && waited.getElapsedTime() < sf::seconds(10))
    {
        steps += app.iterate(clock, scStep).steps;
        if (gQuiet.moves == 0 && sinceWarp.getElapsedTime() > sf::milliseconds(500))
        {
            warp();
            sinceWarp.restart();
        }
    }
    XCloseDisplay(display);
    const sf::Time elapsed = waited.getElapsedTime();
    const auto due = static_cast<std::size_t>(elapsed / scStep) + 2;
    ASSERT_EQ(gQuiet.moves, 1) << "the move reached the state";
    EXPECT_LT(elapsed, sf::seconds(10)) << "the wait ended at the input, not at the stretch's end";
    EXPECT_LE(steps, due) << "no more steps than the time waited";
    // The steps due before it stayed quiet; the move came in a full step.
    EXPECT_LE(static_cast<std::size_t>(gQuiet.quietAtMove - quietBefore), due);
    EXPECT_GT(gQuiet.full, gQuiet.fullAtMove) << "the move came in a full step";
    EXPECT_EQ(app.quietSteps(scStep), 0u) << "frames are due after input";
}

TEST_F(ApplicationTest, EmptyStackClosesTheWindowAndStopsStepping)
{
    Application app("Murvane", 1280, 720, "config.json", 5);
    gCounts.clearAfter = 3;
    app.start("CountingState");
    app.advance(sf::seconds(1), scStep);
    EXPECT_EQ(gCounts.updates, 3);
    EXPECT_FALSE(app.getContext().window.isOpen());
}

TEST_F(ApplicationTest, RunOpensTheWindowAndEndsWithTheStack)
{
    Application app("Murvane", 1280, 720, "config.json", 5);
    sf::RenderWindow& window = app.getContext().window;
    ASSERT_TRUE(window.isOpen());
    EXPECT_EQ(window.getSize(), sf::Vector2u(1280, 720));

    gCounts.clearAfter = 5;
    app.run(scStep, "CountingState");
    EXPECT_EQ(gCounts.updates, 5);
    EXPECT_GE(gCounts.draws, 1);
    EXPECT_FALSE(window.isOpen());
}

TEST_F(ApplicationTest, ExceptionIsReportedAfterTheSettingsAreWritten)
{
    std::filesystem::create_directory("json");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (!freopen("stdout.txt", "w", stdout))
            _exit(99);
        const int status = quelvo::runApplication("murvane", "ThrowingState");
        fflush(stdout);
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(dir.read("stdout.txt"), "\nEXCEPTION: the state could not be built\n");
    EXPECT_EQ(dir.read("json/config.json"), "{\n  \"fromThrowingState\": 1\n}\n");
    EXPECT_LE(std::filesystem::last_write_time(dir.file("json/config.json")),
              std::filesystem::last_write_time(dir.file("stdout.txt")));
}
