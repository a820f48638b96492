/*
 * Checks the clock that moves a playing pose from entry to entry. Poses are built from JSON
 * through the real play model, then the clock is stepped by fixed times and the shown entries are
 * collected. The clock holds the position, the gathered time and whether play has ended, and the
 * caller owns it, so a test can inspect it after a run. Manual stepping is tested apart, as it
 * takes a position and returns one.
 */
#include "animator/model/PoseClock.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nlohmann::json;
using namespace quelvo;

namespace
{

// Pose "p" as the model reads it from a grid style of eight cells.
PlayedPose poseOf(const std::string& text)
{
    const PlayModel model = buildPlayModel(
        json{{"S", {{"cols", 8}, {"rows", 1}, {"poses", {{"p", json::parse(text)}}}}}});
    // Uses at(), so a pose the model left out throws here instead of giving the tests a bad
    // reference.
    return model.styles.at(0).poses.at(0);
}

// The entries shown after each of `steps` update steps of `dt` seconds, until the pose ends.
std::vector<int> play(const PlayedPose& pose, int speed, float dt, int steps, PoseClock& clock)
{
    std::vector<int> shown;
    // The entry is recorded after the step, so the starting entry 0 is not in the list, and the
    // step that ends the play is the last one recorded.
    for (int i = 0; i < steps && !clock.ended; ++i)
    {
        stepPoseClock(pose, dt, speed, 100, clock);
        shown.push_back(static_cast<int>(entryAt(pose, clock.position)));
    }
    return shown;
}

} // namespace

TEST(PoseClock, FrameSpeedSequences)
{
    struct Case
    {
        const char* name;
        const char* pose;
        int speed;
        float dt;
        int steps;
        std::vector<int> shown;
        // Shows whether play ended within the steps allowed. The three-entry row allows 5 but
        // records 3: the third step finds nothing after entry 2, keeps showing it and ends.
        bool endedAtLast;
    };
    // Speed is in entries per second: at 4 the interval is 0.25 s, so each step of 0.25 s moves
    // one entry. At 6 it is about 0.167 s, and nine steps of 1/60 s gather only 0.15 s, so nothing
    // moves.
    const Case cases[] = {
        {"looping entries wrap",
         R"({"frames": [0, 1, 2, 1], "loop": true})",
         4,
         0.25f,
         6,
         {1, 2, 3, 0, 1, 2},
         false},
        {"three entries stop on the last",
         R"({"frames": [5, 6, 7], "loop": false})",
         4,
         0.25f,
         5,
         {1, 2, 2},
         true},
        {"one entry ends at once", R"({"frames": [3], "loop": false})", 4, 0.25f, 3, {0}, true},
        {"speed 0 never moves", R"({"frames": [0, 1], "loop": true})", 0, 1.f / 60.f, 120,
         std::vector<int>(120, 0), false},
        {"a negative speed moves every step",
         R"({"frames": [0, 1, 2], "loop": true})",
         -5,
         1.f / 60.f,
         4,
         {1, 2, 0, 1},
         false},
        {"one entry per step at most",
         R"({"frames": [0, 1, 2], "loop": true})",
         120,
         1.f / 60.f,
         4,
         {1, 2, 0, 1},
         false},
        {"below the interval nothing moves", R"({"frames": [0, 1], "loop": true})", 6, 1.f / 60.f,
         9, std::vector<int>(9, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PoseClock clock;
        EXPECT_EQ(play(poseOf(c.pose), c.speed, c.dt, c.steps, clock), c.shown);
        EXPECT_EQ(clock.ended, c.endedAtLast);
    }
}

TEST(PoseClock, FrameSpeedKeepsTheSurplus)
{
    const PlayedPose pose = poseOf(R"({"frames": [0, 1, 2], "loop": true})");
    PoseClock exact;
    play(pose, 4, 0.25f, 3, exact);
    // Exact equality is fine here, as 0.25 has an exact binary form and each step uses up all the
    // gathered time.
    EXPECT_EQ(exact.elapsed, 0.0) << "a gathered time equal to the interval makes a step";

    PoseClock fast;
    play(pose, 120, 1.f / 60.f, 10, fast);
    // Each step adds 1/60 s but moves one entry at most, using up 1/120 s. After ten steps about
    // 0.083 s is left over.
    EXPECT_NEAR(fast.elapsed, 10 * (1.f / 60.f - 1.f / 120.f), 1e-5) << "the surplus grows";
}

TEST(PoseClock, StepsStayWithinACycleOrWithinThePlay)
{
    struct Case
    {
        const char* pose;
        std::size_t position;
        std::int64_t delta;
        std::size_t moved;
    };
    // A looping pose wraps within its cycle: position 7 of three entries becomes 1, and ping-pong
    // has a cycle of four (0, 1, 2, 1), so 3 plus 1 is 0. Otherwise the position is held within
    // the play: 9 becomes 2, and with two repeats the play has six positions, so 2 plus 1 is 3.
    const Case cases[] = {
        {R"({"frames": [0, 1, 2], "loop": true})", 2, 1, 0},
        {R"({"frames": [0, 1, 2], "loop": true})", 0, -1, 2},
        {R"({"frames": [0, 1, 2], "loop": true})", 7, 0, 1},
        {R"({"frames": [0, 1, 2], "loop": true, "direction": "pingpong"})", 3, 1, 0},
        {R"({"frames": [0, 1, 2], "loop": false})", 2, 1, 2},
        {R"({"frames": [0, 1, 2], "loop": false})", 0, -1, 0},
        {R"({"frames": [0, 1, 2], "loop": false, "repeat": 2})", 2, 1, 3},
        {R"({"frames": [0, 1, 2], "loop": false})", 9, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pose << " at " << c.position << " by " << c.delta);
        EXPECT_EQ(movedBy(poseOf(c.pose), c.position, c.delta), c.moved);
    }
    // With no entries there is no cycle to wrap in, and the answer is 0 whatever the position and
    // step.
    EXPECT_EQ(movedBy(poseOf(R"({"frames": [], "loop": true})"), 3, 1), 0u);
}
