#include "animator/model/SheetLayout.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using nlohmann::json;
using namespace quelvo;

TEST(SheetLayout, NamesFollowByteOrderNotFileOrder)
{
    const json layouts = json::parse(R"({"walk": {}, "Attack": {}, "attack2": {}, "attack": {}})");
    EXPECT_EQ(keysOf(layouts), (std::vector<std::string>{"Attack", "attack", "attack2", "walk"}));
    EXPECT_THROW(keysOf(json::array({1, 2})), json::type_error);
    EXPECT_THROW(keysOf(json("poses")), json::type_error);
}

TEST(SheetLayout, CellRectangles)
{
    struct Case
    {
        sf::Vector2u sheet;
        sf::Vector2i grid;
        int cell;
        sf::IntRect expected;
    };
    const Case cases[] = {
        {{128, 64}, {4, 2}, 5, {32, 32, 32, 32}},
        {{128, 64}, {4, 2}, 0, {0, 0, 32, 32}},
        {{99, 99}, {2, 2}, 3, {49, 49, 49, 49}},
        {{100, 50}, {3, 1}, 2, {66, 0, 33, 50}},
        {{128, 64}, {4, 2}, 8, {0, 64, 32, 32}},   // below the grid: outside the sheet
        {{128, 64}, {4, 2}, -1, {-32, 0, 32, 32}}, // truncating division
        {{0, 0}, {4, 2}, 5, {0, 0, 0, 0}},         // no image
        {{64, 64}, {1, 1}, INT_MAX, {0, INT_MAX, 64, 64}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(cellRect(c.sheet, c.grid, c.cell), c.expected);
    }
}

TEST(SheetLayout, NumbersConvertAsIntSettingsDo)
{
    const json layouts = json::parse(R"({
        "real": {"cols": 4.9, "rows": true, "poses": {"p": {"frames": [1.7, false], "loop": 1}}},
        "text": {"cols": "4", "rows": 2, "poses": {"p": {"frames": {"0": 1}, "loop": true}}},
        "bare": {"poses": {"p": {"frames": null}}}
    })");
    EXPECT_EQ(gridOf(styleOf(layouts, "real")), sf::Vector2i(4, 1));
    const json& real = poseOf(layouts, "real", "p");
    EXPECT_EQ(cellOf(real, 0), 1);
    EXPECT_EQ(cellOf(real, 1), 0);
    EXPECT_THROW(loopsOf(real), json::type_error) << "loop must be a boolean";

    EXPECT_THROW(gridOf(styleOf(layouts, "text")), json::type_error);
    EXPECT_THROW(cellOf(poseOf(layouts, "text", "p"), 0), json::type_error);
    EXPECT_TRUE(loopsOf(poseOf(layouts, "text", "p")));

    EXPECT_THROW(gridOf(styleOf(layouts, "bare")), json::out_of_range);
    EXPECT_THROW(loopsOf(poseOf(layouts, "bare", "p")), json::out_of_range);
    EXPECT_EQ(frameCountOf(poseOf(layouts, "bare", "p")), 0u);
    EXPECT_THROW(poseOf(layouts, "bare", "other"), json::out_of_range);
    EXPECT_THROW(styleOf(layouts, "missing"), json::out_of_range);
}

TEST(SheetLayout, UnplayableLayoutsAreNamed)
{
    struct Case
    {
        const char* style;
        const char* pose;
        bool playable;
    };
    const Case cases[] = {
        {R"({"cols": 4, "rows": 2})", R"({"frames": [0]})", true},
        {R"({"cols": 0, "rows": 2})", R"({"frames": [0]})", false},
        {R"({"cols": 4, "rows": -1})", R"({"frames": [0]})", false},
        {R"({"cols": 0.9, "rows": 2})", R"({"frames": [0]})", false},
        {R"({"cols": 4, "rows": 2})", R"({"frames": []})", false},
        {R"({"cols": 4, "rows": 2})", R"({"frames": null})", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.style) + " " + c.pose);
        EXPECT_EQ(unplayableReason(json::parse(c.style), json::parse(c.pose)).empty(), c.playable);
    }
}

namespace
{

struct Clock
{
    int frame = 0;
    float time = 0.f;
    bool paused = false;
};

// The frames shown after each of `steps` update steps of `dt` seconds.
std::vector<int> play(const json& pose, int speed, float dt, int steps, Clock& clock)
{
    std::vector<int> shown;
    for (int i = 0; i < steps && !clock.paused; ++i)
    {
        stepFrameClock(pose, dt, speed, clock.frame, clock.time, clock.paused);
        shown.push_back(clock.frame);
    }
    return shown;
}

} // namespace

TEST(SheetLayout, FrameClockSequences)
{
    struct Case
    {
        const char* name;
        const char* pose;
        int speed;
        float dt;
        int steps;
        std::vector<int> shown;
        bool pausedAtEnd;
    };
    const Case cases[] = {
        {"looping cells wrap",
         R"({"frames": [0, 1, 2, 1], "loop": true})",
         4,
         0.25f,
         6,
         {1, 2, 3, 0, 1, 2},
         false},
        {"three frames, looping",
         R"({"frames": [5, 6, 7], "loop": true})",
         4,
         0.25f,
         6,
         {1, 2, 0, 1, 2, 0},
         false},
        {"three frames stop on the last",
         R"({"frames": [5, 6, 7], "loop": false})",
         4,
         0.25f,
         5,
         {1, 2, 2},
         true},
        {"one frame pauses at once", R"({"frames": [3], "loop": false})", 4, 0.25f, 3, {0}, true},
        {"speed 0 never advances", R"({"frames": [0, 1], "loop": true})", 0, 1.f / 60.f, 120,
         std::vector<int>(120, 0), false},
        {"negative speed advances every step",
         R"({"frames": [0, 1, 2], "loop": true})",
         -5,
         1.f / 60.f,
         4,
         {1, 2, 0, 1},
         false},
        {"one frame per step at most",
         R"({"frames": [0, 1, 2], "loop": true})",
         120,
         1.f / 60.f,
         4,
         {1, 2, 0, 1},
         false},
        {"below the interval nothing moves",
         R"({"frames": [0, 1], "loop": true})",
         6,
         1.f / 60.f,
         9,
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Clock clock;
        EXPECT_EQ(play(json::parse(c.pose), c.speed, c.dt, c.steps, clock), c.shown);
        EXPECT_EQ(clock.paused, c.pausedAtEnd);
    }
}

TEST(SheetLayout, FrameClockKeepsTheSurplus)
{
    const json pose = json::parse(R"({"frames": [0, 1, 2], "loop": true})");
    Clock exact;
    play(pose, 4, 0.25f, 3, exact);
    EXPECT_EQ(exact.time, 0.f) << "a gathered time equal to the interval makes a step";

    Clock fast;
    play(pose, 120, 1.f / 60.f, 10, fast);
    EXPECT_NEAR(fast.time, 10 * (1.f / 60.f - 1.f / 120.f), 1e-5) << "the surplus keeps growing";
}

TEST(SheetLayout, LoopIsReadOnlyAtTheEnd)
{
    const json pose = json::parse(R"({"frames": [0, 1, 2]})");
    Clock clock;
    EXPECT_EQ(play(pose, 4, 0.25f, 2, clock), (std::vector<int>{1, 2}));
    EXPECT_THROW(play(pose, 4, 0.25f, 1, clock), json::out_of_range);
}
