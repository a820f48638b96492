/*
 * Checks how time turns into the entry a pose shows, from the bare order of entries up to a
 * running Animation. The order is tested first through entryAt and positionOf, which involve no
 * time; later tests build a one-pose style from JSON text and feed it steps of 1/60 s. Poses with
 * durations are timed by those and the playback percentage, the others by the frame speed given to
 * the Animation. A wrong timing member must leave the pose standing still, with a note that names
 * the key.
 */
#include "animator/model/PoseTiming.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/PoseClock.hpp"
#include "support/Settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nlohmann::json;
using namespace quelvo;

namespace
{

using quelvo::test::scStep;

// The entries a pose of `count` frames shows over `positions` positions.
std::vector<std::size_t> sequence(Direction direction, std::size_t count, std::size_t positions)
{
    std::vector<std::size_t> entries;
    for (std::size_t p = 0; p < positions; ++p)
        entries.push_back(entryAt(direction, count, p));
    return entries;
}

// The entries an animation shows, one per change, over `steps` steps of 1/60 s.
std::vector<int> played(Animation& animation, int steps)
{
    // The frame shown before the first step is listed too, so a pose that never moves gives one
    // entry and not an empty list. Repeats of the same frame are folded, so the result tells the
    // order but not how long each entry stayed.
    std::vector<int> frames{animation.frame()};
    for (int i = 0; i < steps; ++i)
    {
        animation.update(scStep);
        if (frames.back() != animation.frame())
            frames.push_back(animation.frame());
    }
    return frames;
}

Animation animationOf(const std::string& pose, int frameSpeed = 120)
{
    Animation animation(
        json::parse(R"({"S": {"cols": 4, "rows": 1, "poses": {"p": )" + pose + "}}}"), frameSpeed);
    animation.restoreSelection(0, 0);
    return animation;
}

} // namespace

TEST(PoseTiming, DirectionsWalkTheFramesWithoutRepeatingTheEnds)
{
    using V = std::vector<std::size_t>;
    struct Case
    {
        Direction direction;
        std::size_t count;
        V expected;
    };
    // Ten positions run past the end of each cycle, so the wrap is tested too: a ping-pong over 4
    // frames has 2 * 4 - 2 = 6 positions, and position 6 shows entry 0 again. The same sum gives 0
    // for a single frame, which must still show entry 0 at every position.
    const Case cases[] = {
        {Direction::Forward, 4, V{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}},
        {Direction::Reverse, 4, V{3, 2, 1, 0, 3, 2, 1, 0, 3, 2}},
        {Direction::PingPong, 4, V{0, 1, 2, 3, 2, 1, 0, 1, 2, 3}},
        {Direction::PingPongReverse, 4, V{3, 2, 1, 0, 1, 2, 3, 2, 1, 0}},
        {Direction::PingPong, 2, V{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
        {Direction::PingPong, 1, V{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Direction::PingPongReverse, 1, V{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.direction)) + " of " +
                     std::to_string(c.count));
        EXPECT_EQ(sequence(c.direction, c.count, c.expected.size()), c.expected);
        // Goes from entry to position and back, as the other way has no single answer: in a
        // ping-pong over 4 frames entry 1 shows at positions 1 and 5.
        for (std::size_t entry = 0; entry < c.count; ++entry)
            EXPECT_EQ(entryAt(c.direction, c.count, positionOf(c.direction, c.count, entry)),
                      entry);
    }
}

TEST(PoseTiming, APoseThatStopsPlaysItsRepeatsAndComesBackFromAPingPong)
{
    struct Case
    {
        const char* pose;
        std::vector<int> expected;
    };
    // A ping-pong that stops returns to its first entry, and neighbouring repeats share that
    // entry: two rounds over 2 frames take 2 * 2 moves and so show 5 entries, while two forward
    // rounds over 3 frames show 6.
    const Case cases[] = {
        {R"({"frames": [0, 1, 2], "loop": false})", {0, 1, 2}},
        {R"({"frames": [0, 1, 2], "loop": false, "direction": "reverse"})", {2, 1, 0}},
        {R"({"frames": [0, 1, 2], "loop": false, "direction": "pingpong"})", {0, 1, 2, 1, 0}},
        {R"({"frames": [0, 1, 2], "loop": false, "direction": "pingpong_reverse"})",
         {2, 1, 0, 1, 2}},
        {R"({"frames": [0, 1, 2], "loop": false, "repeat": 2})", {0, 1, 2, 0, 1, 2}},
        {R"({"frames": [0, 1], "loop": false, "repeat": 2, "direction": "pingpong"})",
         {0, 1, 0, 1, 0}},
        {R"({"frames": [0], "loop": false, "direction": "pingpong"})", {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pose);
        Animation animation = animationOf(c.pose);
        EXPECT_EQ(played(animation, 40), c.expected);
        EXPECT_TRUE(animation.isPaused());
        animation.play();
        EXPECT_EQ(animation.frame(), c.expected.front()) << "play at the end starts again";
    }
}

TEST(PoseTiming, DurationsTimeEachFrameAndPlaybackSpeedScalesThem)
{
    // Frames of 50, 100 and 20 ms, looping: 170 ms a cycle.
    const std::string pose = R"({"frames": [0, 1, 2], "loop": true, "durations": [50, 100, 20]})";
    struct Case
    {
        int percent;
        int steps;
        std::vector<int> expected; ///< the frame after each step
    };
    const Case cases[] = {
        // 16.666 ms a step: frame 0 until 50 ms (passed in step 4), frame 1 until 150 ms
        // (step 10), frame 2 until 170 ms (step 11), then frame 0 again.
        {100, 12, {0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 0, 0}},
        // Twice the speed: 33.33 ms a step.
        {200, 6, {0, 1, 1, 1, 2, 0}},
        // Stands still.
        {0, 6, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.percent);
        // At a frame speed of 1 nothing would move within these 12 steps (0.2 s), so every change
        // seen comes from the durations.
        Animation animation = animationOf(pose, 1);
        animation.setPlaybackSpeed(c.percent);
        EXPECT_TRUE(animation.isTimed());
        std::vector<int> frames;
        for (int i = 0; i < c.steps; ++i)
        {
            animation.update(scStep);
            frames.push_back(animation.frame());
        }
        EXPECT_EQ(frames, c.expected);
    }

    // One duration for all, and Frame Speed has no say over it.
    Animation all = animationOf(R"({"frames": [0, 1, 2, 3], "loop": true, "duration": 100})", 1000);
    std::vector<int> frames;
    for (int i = 0; i < 30; ++i)
    {
        all.update(scStep);
        frames.push_back(all.frame());
    }
    // Six steps of 16.666 ms reach 99.996 ms: the seventh moves on.
    EXPECT_EQ(frames[5], 0);
    EXPECT_EQ(frames[6], 1);
    EXPECT_EQ(frames[11], 1);
    // Twelve steps are 199.992 ms, the thirteenth passes 200 ms. Time left over from one frame
    // must carry into the next: if it were dropped at the change in step 7, step 13 would reach
    // only 99.996 ms and still show entry 1.
    EXPECT_EQ(frames[12], 2);
}

TEST(PoseTiming, ShortDurationsPassSeveralFramesInOneStepAndStopAtTheEnd)
{
    // The pose as it plays, read as every pose is: through the model.
    const auto poseOf = [](const char* text)
    {
        const PlayModel model = buildPlayModel(
            json{{"S", {{"cols", 8}, {"rows", 1}, {"poses", {{"p", json::parse(text)}}}}}});
        return model.styles.at(0).poses.at(0);
    };
    PoseClock clock;
    const PlayedPose pose =
        poseOf(R"({"frames": [0, 1, 2, 3, 4], "loop": false, "durations": [5, 5, 5, 5, 5]})");
    stepPoseClock(pose, scStep.asSeconds(), 6, 100, clock);
    EXPECT_EQ(clock.position, 3u) << "16.7 ms passes three 5 ms frames";
    EXPECT_FALSE(clock.ended);
    // The 1.67 ms left from the first step count here: 18.33 ms pass the last two frames, and the
    // position stays on the last entry instead of running to 5.
    stepPoseClock(pose, scStep.asSeconds(), 6, 100, clock);
    EXPECT_EQ(clock.position, 4u);
    EXPECT_TRUE(clock.ended);

    // Durations so short that a step holds millions of them: the step ends.
    const PlayedPose tiny = poseOf(R"({"frames": [0, 1], "loop": true, "duration": 1e-9})");
    PoseClock busy;
    stepPoseClock(tiny, scStep.asSeconds(), 6, 100, busy);
    // About 17 thousand million frames fit in this step, so the exact entry is not checked; the
    // call has to return and leave a position inside the two entries.
    EXPECT_LT(busy.position, 2u);
}

TEST(PoseTiming, WrongTimingMembersMakeThePoseUnplayableNamingTheKey)
{
    struct Case
    {
        const char* members;
        const char* note;
    };
    const Case cases[] = {
        {R"("durations": 100)", "S/p: 'durations' must be an array, is the number 100"},
        {R"("durations": [100, 100])", "S/p: 'durations' must have one entry per frame (3), has 2"},
        {R"("durations": [100, "100", 100])",
         "S/p: 'durations' entry 1 must be a positive number of milliseconds, is a string"},
        {R"("durations": [100, 0, 100])",
         "S/p: 'durations' entry 1 must be a positive number of milliseconds, is the number 0"},
        {R"("duration": -5)",
         "S/p: 'duration' must be a positive number of milliseconds, is the number -5"},
        {R"("duration": null)",
         "S/p: 'duration' must be a positive number of milliseconds, is null"},
        {R"("direction": "backwards")", "S/p: 'direction' must be \"forward\", \"reverse\", "
                                        "\"pingpong\" or \"pingpong_reverse\", is \"backwards\""},
        {R"("direction": 1)", "S/p: 'direction' must be \"forward\", \"reverse\", \"pingpong\" "
                              "or \"pingpong_reverse\", is the number 1"},
        {R"("repeat": 1.5)",
         "S/p: 'repeat' must be a whole number of at least 1, is the number 1.5"},
        {R"("repeat": 0)", "S/p: 'repeat' must be a whole number of at least 1, is the number 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.members);
        Animation animation =
            animationOf(std::string(R"({"frames": [0, 1, 2], "loop": true, )") + c.members + "}");
        EXPECT_EQ(animation.unplayableNote(), c.note);
        // An unplayable pose stays on entry 0 through all steps and has no cell to draw, hence the
        // empty rectangle below.
        EXPECT_EQ(played(animation, 20), std::vector<int>{0});
        EXPECT_EQ(animation.currentCell({64, 16}), sf::IntRect());
    }

    Animation good = animationOf(
        R"({"frames": [0, 1, 2], "loop": true, "durations": [1, 2.5, 3], "direction": "reverse"})");
    EXPECT_EQ(good.unplayableNote(), "");
    EXPECT_EQ(good.frame(), 2) << "a reversed pose starts on its last entry";
    // Entry 2 is cell 2 of a 4 x 1 grid on 64 x 16 px: 64 / 4 = 16 px wide, so it starts at x =
    // 32.
    EXPECT_EQ(good.currentCell({64, 16}), sf::IntRect(32, 0, 16, 16));
}

TEST(PoseTiming, WithoutTimingMembersFrameSpeedRulesAsBefore)
{
    // 120 frames a second moves one frame in every step, and no more.
    Animation animation = animationOf(R"({"frames": [3, 2, 1], "loop": true})", 120);
    EXPECT_FALSE(animation.isTimed());
    // Entries are compared here, not cells: the pose lists cells 3, 2, 1, yet frame() gives 0, 1,
    // 2. Five steps add five changes to the starting entry and end on 2, where the next check
    // begins.
    EXPECT_EQ(played(animation, 5), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    animation.setPlaybackSpeed(0);
    EXPECT_EQ(played(animation, 3), (std::vector<int>{2, 0, 1, 2})) << "the percentage is unused";
}
