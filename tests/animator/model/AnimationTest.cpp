/*
 * Plays small JSON layouts through Animation and checks which style, pose and frame are current
 * after selecting, stepping, pausing and reloading. Styles and poses are addressed by index into
 * nlohmann::json objects, which keep their keys sorted, so the indices in these tests follow key
 * order and not the order in the text. frame() counts positions in the pose's "frames" list, while
 * currentCell() turns the grid cell number stored there into a rectangle of a sheet of the given
 * size. Layouts that cannot play are expected to yield a note and an empty rectangle, and a top
 * level that is no object to throw.
 */
#include "animator/model/Animation.hpp"
#include "support/Settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nlohmann::json;
using quelvo::Animation;

namespace
{

using quelvo::test::scStep;

// Styles in byte order: "Empty" (no poses), "Grid" (4 x 2), "NoCells" (0 cols).
json layouts()
{
    // The poses of "Grid" sort to cell5 = 0, loop3 = 1, none = 2 and once3 = 3. Tests below select
    // by these numbers, so a new key that sorts before one of them shifts their indices.
    return json::parse(R"({
        "Grid": {"cols": 4, "rows": 2, "poses": {
            "cell5": {"frames": [5], "loop": true},
            "loop3": {"frames": [0, 1, 2], "loop": true},
            "none": {"frames": [], "loop": true},
            "once3": {"frames": [4, 5, 6], "loop": false}}},
        "Empty": {"cols": 2, "rows": 2, "poses": {}},
        "NoCells": {"cols": 0, "rows": 2, "poses": {"p": {"frames": [0], "loop": true}}}
    })");
}

// Advances by count fixed steps, ignoring what happens in between; tests that need the frames on
// the way call update() themselves.
void runSteps(Animation& animation, int count)
{
    for (int i = 0; i < count; ++i)
        animation.update(scStep);
}

} // namespace

TEST(Animation, StoredSelectionsChooseOnlyWhatExists)
{
    struct Case
    {
        int style;
        int pose;
        std::string styleName;
        std::string poseName;
        // Size of the list poses() offers. It is independent of poseName: with pose 7 the name is
        // empty and the list still has 4 entries.
        std::size_t poses;
    };
    const Case cases[] = {
        {1, 1, "Grid", "loop3", 4},
        {1, 7, "Grid", "", 4},  // pose past the list: the combo still offers the poses
        {1, -1, "Grid", "", 0}, // negative pose: no pose list
        {-1, 0, "", "", 0},     // negative style: nothing
        {9, 0, "", "", 0},      // style past the list: nothing
        {0, 0, "Empty", "", 0}, // a style without poses
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.style) + "/" + std::to_string(c.pose));
        Animation animation(layouts());
        animation.restoreSelection(c.style, c.pose);
        EXPECT_EQ(animation.styleName(), c.styleName);
        EXPECT_EQ(animation.poseName(), c.poseName);
        EXPECT_EQ(animation.poses().size(), c.poses);
        // The indices are kept raw even when they choose nothing, so 9 stays 9 and is not clamped
        // to the last style.
        EXPECT_EQ(animation.selectedStyle(), c.style) << "stored back as it was";
        EXPECT_EQ(animation.selectedPose(), c.pose);
    }
}

TEST(Animation, PickingAStyleSelectsItsFirstPoseAndRestarts)
{
    Animation animation(layouts());
    animation.restoreSelection(1, 1);
    animation.setFrame(2);
    animation.pause();
    // Style 1 is selected already. Picking it again still moves pose 1 to 0 and frame 2 to 0 and
    // ends the pause, so a pick is not skipped for being the same style.
    animation.pickStyle(1);
    EXPECT_EQ(animation.poseName(), "cell5");
    EXPECT_EQ(animation.selectedPose(), 0);
    EXPECT_EQ(animation.frame(), 0);
    EXPECT_FALSE(animation.isPaused());

    animation.pickStyle(0);
    EXPECT_EQ(animation.styleName(), "Empty");
    EXPECT_EQ(animation.poseName(), "");
    EXPECT_EQ(animation.unplayableNote(), "This style has no poses.");

    // The three styles have indices 0 to 2, so 5 is past the end.
    animation.pickStyle(5);
    EXPECT_EQ(animation.styleName(), "Empty") << "a pick outside the list changes nothing";
}

TEST(Animation, PanelNotesForWhatCannotPlay)
{
    Animation animation(layouts());
    // Nothing has been selected yet, and that gives no note, although style 0 is the one without
    // poses.
    EXPECT_EQ(animation.unplayableNote(), "");
    animation.restoreSelection(2, 0);
    EXPECT_EQ(animation.unplayableNote(), "This style's grid has no cells.");
    // With 0 columns a cell has no width to work out, so the expected result is an empty rectangle
    // and no division by the column count.
    EXPECT_EQ(animation.currentCell({64, 32}), sf::IntRect());
    animation.restoreSelection(1, 2);
    EXPECT_EQ(animation.unplayableNote(), "This pose has no frames.");
    // Checks the clock as well as the frame: after 30 updates frameTime() must still be 0, so no
    // time piles up that a later pose would start with.
    runSteps(animation, 30);
    EXPECT_EQ(animation.frame(), 0) << "nothing to step through";
    EXPECT_EQ(animation.frameTime(), 0.f);
}

TEST(Animation, PlayOnTheLastFrameRestartsOnlyAPoseThatStops)
{
    struct Case
    {
        int pose;
        int frameBefore;
        int frameAfter;
    };
    // Paused on a frame, then the play button.
    const Case cases[] = {{1, 2, 2}, {1, 1, 1}, {3, 2, 0}, {3, 1, 1}};
    // Pose 1 loops and pose 3 does not; both have three frames, so 2 is the last. Pose 3 paused on
    // frame 2 has nothing left to play and starts at 0, while on frame 1 it goes on from there.
    // Pose 1 keeps frame 2, since its next step wraps anyway.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.pose) + "@" + std::to_string(c.frameBefore));
        Animation animation(layouts());
        animation.restoreSelection(1, c.pose);
        animation.setFrame(c.frameBefore);
        animation.pause();
        animation.play();
        EXPECT_FALSE(animation.isPaused());
        EXPECT_EQ(animation.frame(), c.frameAfter);
    }

    Animation nothing(layouts());
    nothing.restoreSelection(-1, -1);
    nothing.pause();
    nothing.play();
    EXPECT_FALSE(nothing.isPaused()) << "without a pose play just unpauses";
}

TEST(Animation, PlaysThroughAPoseAndStopsOrWraps)
{
    Animation once(layouts(), 6);
    once.restoreSelection(1, 3);
    std::vector<int> frames;
    // At 6 frames per second and 1/60 s per update, a frame lasts about 10 updates. Three frames
    // need about 30, so 40 leaves room to see that the pose stays on its last frame.
    for (int i = 0; i < 40; ++i)
    {
        once.update(scStep);
        // Records changes only. The empty check comes first because back() on an empty vector is
        // undefined, and it also lets frame 0 in as the first entry.
        if (frames.empty() || frames.back() != once.frame())
            frames.push_back(once.frame());
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(once.isPaused());
    // Frame 2 of once3 is cell 6. With 4 columns that is column 6 % 4 = 2 and row 6 / 4 = 1; cells
    // are 128 / 4 = 32 by 64 / 2 = 32 pixels, hence x = 64 and y = 32.
    EXPECT_EQ(once.currentCell({128, 64}), sf::IntRect(64, 32, 32, 32)) << "cell 6";

    // 120 per second steps once in every update of 1/60 s.
    Animation looping(layouts(), 120);
    looping.restoreSelection(1, 1);
    frames.clear();
    // An update of 1/60 s is worth two frames at this speed, yet the sequence moves by one, so no
    // frame is skipped. The frame is read after the update, which is why the list starts with 1.
    for (int i = 0; i < 6; ++i)
    {
        looping.update(scStep);
        frames.push_back(looping.frame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 0, 1, 2, 0}));
}

TEST(Animation, TheFrameSliderClampsToThePose)
{
    Animation animation(layouts());
    animation.restoreSelection(1, 1);
    animation.setFrame(99);
    EXPECT_EQ(animation.frame(), 2);
    animation.setFrame(-4);
    EXPECT_EQ(animation.frame(), 0);

    // Frame 1 of loop3 outlives the switch to the pose "none", because restoreSelection() does not
    // reset the frame. The setFrame(2) that follows has no list to clamp to and is ignored.
    animation.setFrame(1);
    animation.restoreSelection(1, 2);
    animation.setFrame(2);
    EXPECT_EQ(animation.frame(), 1) << "a pose without frames has no slider";
}

TEST(Animation, BadLayoutDataIsUnplayableWithALineSayingWhy)
{
    // Styles A, B, C and E are broken themselves, while D has a good grid and six broken poses,
    // numbered 0 to 5 in key order.
    const json layouts = json::parse(R"({
        "A": {"cols": "6", "rows": 1, "poses": {"p": {"frames": [0], "loop": true}}},
        "B": {"cols": 2, "poses": {}},
        "C": {"cols": 2, "rows": 1, "poses": [1]},
        "D": {"cols": 2, "rows": 1, "poses": {
            "bad entry": {"frames": [0, "1"], "loop": true},
            "no frames": {"loop": true},
            "no loop": {"frames": [0, 1]},
            "text frames": {"frames": "0,1", "loop": true},
            "text loop": {"frames": [0], "loop": 1},
            "word": 7}},
        "E": 3
    })");
    struct Case
    {
        int style;
        int pose;
        std::string note;
    };
    // A broken style is reported under its own name, a broken pose as style/pose. For B the
    // missing 'rows' is reported, not its empty pose list.
    const Case cases[] = {
        {0, 0, "A: 'cols' must be a number, is a string"},
        {1, 0, "B: 'rows' is missing"},
        {2, 0, "C: 'poses' must be an object, is an array"},
        {3, 0, "D/bad entry: 'frames' entry 1 must be a number, is a string"},
        {3, 1, "D/no frames: 'frames' is missing"},
        {3, 2, "D/no loop: 'loop' is missing"},
        {3, 3, "D/text frames: 'frames' must be an array, is a string"},
        {3, 4, "D/text loop: 'loop' must be a boolean, is a number"},
        {3, 5, "D/word: must be an object, is a number"},
        {4, 0, "E: must be an object, is a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.note);
        // The high speed makes an update long enough for a step, so a frame still at 0 after five
        // of them shows that the pose really does not run.
        Animation animation(layouts, 120);
        animation.restoreSelection(c.style, c.pose);
        EXPECT_EQ(animation.unplayableNote(), c.note);
        runSteps(animation, 5);
        animation.play();
        animation.setFrame(1);
        EXPECT_EQ(animation.frame(), 0);
        EXPECT_EQ(animation.currentCell({64, 32}), sf::IntRect());

        Animation picked(layouts, 120);
        picked.pickStyle(c.style);
        // A pick lands on pose 0. For D that is "bad entry", which matches just one of its six
        // notes; the faults of the other styles do not depend on the pose.
        if (c.style != 3)
        {
            EXPECT_EQ(picked.unplayableNote(), c.note) << "picked from the combo";
        }
    }
    EXPECT_THROW(Animation(json::array()), json::type_error) << "the top level must be an object";
}

TEST(Animation, NamesWinOverStoredIndicesAndFollowAReload)
{
    Animation animation(layouts());
    // Indices 0 and 0 would mean "Empty"; the names lead to 1 and 3 instead.
    animation.restoreSelection(0, 0, "Grid", "once3");
    EXPECT_EQ(animation.selectedStyle(), 1) << "the index follows the name";
    EXPECT_EQ(animation.selectedPose(), 3);
    EXPECT_EQ(animation.poseName(), "once3");

    animation.restoreSelection(1, 1, "Gone", "gone");
    EXPECT_EQ(animation.styleName(), "Grid") << "a name that is gone falls back to the index";
    EXPECT_EQ(animation.poseName(), "loop3");

    // A style added before "Grid" and a pose before "loop3": the selection stays.
    animation.setFrame(2);
    json changed = layouts();
    changed["Aardvark"] = json::parse(R"({"cols": 1, "rows": 1, "poses": {}})");
    changed["Grid"]["poses"]["a"] = json::parse(R"({"frames": [0], "loop": true})");
    // In the new key order "Aardvark" and "Empty" come before "Grid", which makes it 2, and "a"
    // and "cell5" come before "loop3", which makes it 2 as well.
    animation.setLayouts(changed);
    EXPECT_EQ(animation.styleName(), "Grid");
    EXPECT_EQ(animation.selectedStyle(), 2);
    EXPECT_EQ(animation.poseName(), "loop3");
    EXPECT_EQ(animation.selectedPose(), 2);
    EXPECT_EQ(animation.frame(), 2) << "the frame goes on";

    // The pose loses a frame and then goes away.
    changed["Grid"]["poses"]["loop3"]["frames"] = json::array({7});
    animation.setLayouts(changed);
    // loop3 now lists just cell 7, so frame 2 falls back to 0. Cell 7 is column 3, row 1 of the 4
    // x 2 grid: x = 3 * 32 = 96, y = 32.
    EXPECT_EQ(animation.currentCell({128, 64}), sf::IntRect(96, 32, 32, 32))
        << "clamped to frame 0";
    changed["Grid"]["poses"].erase("loop3");
    animation.setLayouts(changed);
    EXPECT_EQ(animation.poseName(), "none") << "index 2 of the new list";
    EXPECT_THROW(animation.setLayouts(json::array()), json::type_error);
    EXPECT_EQ(animation.styleName(), "Grid") << "a failed reload changes nothing";

    // A save that breaks the style, then one that mends it: the pose comes back by name.
    animation.pickPose(3);
    ASSERT_EQ(animation.poseName(), "once3");
    // Breaks a copy, so that changed can be loaded again below as the mended save.
    json broken = changed;
    broken["Grid"]["cols"] = "4";
    animation.setLayouts(broken);
    EXPECT_EQ(animation.unplayableNote(), "Grid: 'cols' must be a number, is a string");
    // While the style was broken its poses could not be used, so the selection has to remember the
    // name "once3" across that reload.
    animation.setLayouts(changed);
    EXPECT_EQ(animation.poseName(), "once3");
}
