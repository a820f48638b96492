/*
 * Edits the pivots and boxes of a pose through LayoutDocument and compares the JSON that results.
 * A pose holds either one "pivot" for all frames or a "pivots" list, and under "boxes" a list per
 * name, with null where a frame has no box. These lists run parallel to "frames", so edits that
 * add, move or remove frames have to change them in step. Other tests cover refused edits and
 * undo, and the edited poses are also built into a play model to see that they can still be
 * played.
 */
#include "animator/model/LayoutDocument.hpp"
#include "animator/model/PlayModel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using nlohmann::json;
using namespace quelvo;

namespace
{

// Three frames and no marks: entries 0 to 2 are valid, and 3 is the first one past the end.
const char* const scLayouts = R"({"S": {"cols": 4, "rows": 1, "poses": {
    "p": {"frames": [0, 1, 2], "loop": true}}}})";

// The pose after `edit`, and whether it still plays.
json edited(const std::function<void(LayoutDocument&)>& edit, bool* playable = nullptr)
{
    // Each call starts from a new document, so no case sees the edits of another.
    LayoutDocument document(json::parse(scLayouts));
    edit(document);
    // Builds the model from the edited JSON, which shows that the player accepts the form the
    // edits write and not merely that it matches the expected text.
    if (playable)
        *playable = buildPlayModel(document.edited()).style("S")->pose("p")->playable();
    return document.edited()["S"]["poses"]["p"];
}

} // namespace

TEST(LayoutDocumentMarks, PivotAndBoxEditsWriteTheMembersAPoseReads)
{
    using Edit = std::function<void(LayoutDocument&)>;
    struct Case
    {
        const char* name;
        Edit edit;
        json pose;
    };
    // In nlohmann::json a braced list becomes an array, unless all its elements are pairs starting
    // with a string, which make an object. The expected poses below are written with both forms.
    const json frames = {0, 1, 2};
    const Case cases[] = {
        {"pivot for all",
         [](LayoutDocument& d) {
             // std::nullopt in place of an entry means all entries, and is stored as the single
             // "pivot".
             d.setPivot("S", "p", std::nullopt, {4, 7});
         },
         {{"frames", frames}, {"loop", true}, {"pivot", {4, 7}}}},
        {"one entry keeps the others",
         [](LayoutDocument& d)
         {
             d.setPivot("S", "p", std::nullopt, {4, 7});
             // Turns the shared pivot into a list: entries 0 and 2 take over [4, 7], entry 1 gets
             // its own value, and "pivot" goes away so that the two forms do not coexist.
             d.setPivot("S", "p", 1, {5.5f, 8});
         },
         {{"frames", frames}, {"loop", true}, {"pivots", {{4, 7}, {5.5, 8}, {4, 7}}}}},
        {"all again drops the entries",
         [](LayoutDocument& d)
         {
             d.setPivot("S", "p", 2, {1, 1});
             d.setPivot("S", "p", std::nullopt, {2, 2});
         },
         {{"frames", frames}, {"loop", true}, {"pivot", {2, 2}}}},
        {"a box on one entry",
         [](LayoutDocument& d) {
             // The list is filled up to the number of frames, with null for entries 0 and 2.
             d.setBox("S", "p", "hit", 1, {1, 2, 3, 4});
         },
         {{"frames", frames},
          {"loop", true},
          {"boxes", {{"hit", {nullptr, {1, 2, 3, 4}, nullptr}}}}}},
        {"a box on every entry, an existing name edits that box",
         [](LayoutDocument& d)
         {
             d.setBox("S", "p", "hit", 1, {1, 2, 3, 4});
             d.setBox("S", "p", "hit", std::nullopt, {5, 6, 7, 8});
         },
         {{"frames", frames},
          {"loop", true},
          {"boxes", {{"hit", {{5, 6, 7, 8}, {5, 6, 7, 8}, {5, 6, 7, 8}}}}}}},
        {"frames grow and shrink with their marks",
         [](LayoutDocument& d)
         {
             // With no pivot there before, setting entry 0 gives the other entries [3, 3] too. The
             // frames go from 3 to 4, down to 2 and back to 3. The box of entry 2 leaves with its
             // frame, and the frame appended later starts with null instead of getting it back.
             d.setPivot("S", "p", 0, {3, 3});
             d.setBox("S", "p", "hit", 2, {0, 0, 1, 1});
             d.appendFrame("S", "p", 3);
             d.undoLastFrame("S", "p");
             d.undoLastFrame("S", "p");
             d.appendFrame("S", "p", 1);
         },
         {{"frames", {0, 1, 1}},
          {"loop", true},
          {"pivots", {{3, 3}, {3, 3}, {3, 3}}},
          {"boxes", {{"hit", {nullptr, nullptr, nullptr}}}}}},
        {"removed",
         [](LayoutDocument& d)
         {
             d.setPivot("S", "p", std::nullopt, {4, 7});
             d.setBox("S", "p", "hit", 1, {1, 2, 3, 4});
             d.setBox("S", "p", "hand", 0, {1, 1, 1, 1});
             // Without an entry the name itself is removed. With an entry, as for "hand" below,
             // just that slot becomes null, and the name stays even when no box is left.
             d.removeBox("S", "p", "hit", std::nullopt);
             d.removeBox("S", "p", "hand", 0);
             d.removePivot("S", "p");
         },
         {{"frames", frames}, {"loop", true}, {"boxes", {{"hand", {nullptr, nullptr, nullptr}}}}}},
    };
    for (const Case& c : cases)
    {
        bool playable = false;
        // Compares the whole pose, so a member left behind, such as an old "pivot", fails the
        // case.
        EXPECT_EQ(edited(c.edit, &playable), c.pose) << c.name;
        EXPECT_TRUE(playable) << c.name;
    }
}

TEST(LayoutDocumentMarks, RefusedEditsSayWhyAndChangeNothing)
{
    LayoutDocument document(json::parse(scLayouts));
    // Entries count from 0, so 3 is one too many for three frames.
    EXPECT_EQ(document.setPivot("S", "p", 3, {1, 1}), "No frame 3: the pose has 3.");
    EXPECT_EQ(document.setPivot("S", "q", std::nullopt, {1, 1}), "No pose S/q.");
    // A NaN has no form in JSON, so it has to be refused before it gets into the layout.
    EXPECT_EQ(document.setPivot("S", "p", std::nullopt, {NAN, 1}), "A pivot must be a point.");
    // A name made of a blank counts as no name.
    EXPECT_EQ(document.setBox("S", "p", " ", 0, {0, 0, 1, 1}), "A box needs a name.");
    EXPECT_EQ(document.setBox("S", "p", "hit", 0, {0, 0, 0, 1}),
              "A box must be at least 1 x 1 pixels.");
    EXPECT_EQ(document.setBox("S", "p", "hit", 5, {0, 0, 1, 1}), "No frame 5: the pose has 3.");
    // A refused edit must not mark the document as changed, in addition to leaving the JSON alone.
    EXPECT_FALSE(document.isDirty());
    EXPECT_EQ(document.edited(), json::parse(scLayouts));
}

TEST(LayoutDocumentMarks, ABoxOnEveryEntryIsOneEditToUndo)
{
    LayoutDocument document(json::parse(scLayouts));
    document.setPivot("S", "p", std::nullopt, {4, 7});
    document.setBox("S", "p", "hit", std::nullopt, {1, 1, 2, 2});
    // One undo takes the box off all three entries together. The pivot set before it is an edit of
    // its own and stays.
    ASSERT_TRUE(document.undo());
    const json pose = document.edited()["S"]["poses"]["p"];
    EXPECT_EQ(pose.count("boxes"), 0u);
    EXPECT_EQ(pose["pivot"], json({4, 7}));

    // A pose without frames has no entry to put it on.
    document.clearFrames("S", "p");
    // Taken after the frames were cleared, since this is the state the refused edit has to leave.
    const json cleared = document.edited();
    EXPECT_EQ(document.setBox("S", "p", "hit", std::nullopt, {0, 0, 1, 1}),
              "The pose has no frames to put a box on.");
    EXPECT_EQ(document.edited(), cleared);
}

TEST(LayoutDocumentMarks, TheStripsEditsCarryEachEntrysPivotAndBoxes)
{
    // Entry i has pivot [i, i] and, on entries 0 and 2, a box at x = i.
    const auto marked = [](LayoutDocument& d)
    {
        // Gives the entries different pivots, so the expected lists show which entry a value came
        // from.
        for (std::size_t i = 0; i < 3; ++i)
            d.setPivot("S", "p", i, {static_cast<float>(i), static_cast<float>(i)});
        d.setBox("S", "p", "hit", 0, {0, 0, 2, 2});
        d.setBox("S", "p", "hit", 2, {2, 0, 2, 2});
    };
    using Edit = std::function<void(LayoutDocument&)>;
    struct Case
    {
        const char* name;
        Edit edit;
        json frames;
        json pivots;
        json hit;
    };
    const json box0 = {0, 0, 2, 2};
    const json box2 = {2, 0, 2, 2};
    // A new frame gets no box but does get a pivot from its neighbour: inserted at 1 it takes [0,
    // 0] from the entry before it, and inserted at 0, where there is none before, from the one
    // that follows.
    const Case cases[] = {
        {"insert in the middle",
         [](LayoutDocument& d) { d.insertFrame("S", "p", 1, 3); },
         {0, 3, 1, 2},
         {{0, 0}, {0, 0}, {1, 1}, {2, 2}},
         {box0, nullptr, nullptr, box2}},
        {"insert first",
         [](LayoutDocument& d) { d.insertFrame("S", "p", 0, 3); },
         {3, 0, 1, 2},
         {{0, 0}, {0, 0}, {1, 1}, {2, 2}},
         {nullptr, box0, nullptr, box2}},
        {"move the last first",
         [](LayoutDocument& d) { d.moveFrame("S", "p", 2, 0); },
         {2, 0, 1},
         {{2, 2}, {0, 0}, {1, 1}},
         {box2, box0, nullptr}},
        {"remove two",
         [](LayoutDocument& d) {
             // Both numbers refer to the list as it was before the call. Removing 0 first and then
             // counting again would take out frames 0 and 2 and leave 1, not the expected 2.
             d.removeFrames("S", "p", {0, 1});
         },
         {2},
         {{2, 2}},
         {box2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool playable = false;
        const json pose = edited(
            [&](LayoutDocument& d)
            {
                // The marks have to be set before the edit under test, as they are what it should
                // carry along.
                marked(d);
                c.edit(d);
            },
            &playable);
        EXPECT_EQ(pose["frames"], c.frames);
        EXPECT_EQ(pose["pivots"], c.pivots);
        EXPECT_EQ(pose["boxes"]["hit"], c.hit);
        EXPECT_TRUE(playable);
    }
}

TEST(LayoutDocumentMarks, PivotAndBoxEditsAreUndoneAndRedone)
{
    LayoutDocument document(json::parse(scLayouts));
    document.setPivot("S", "p", std::nullopt, {4, 7});
    document.setBox("S", "p", "hit", 1, {1, 1, 3, 3});
    const json both = document.edited();
    // Undo goes back one call at a time, newest first: the box goes, the pivot stays.
    ASSERT_TRUE(document.undo());
    EXPECT_FALSE(document.edited()["S"]["poses"]["p"].contains("boxes"));
    EXPECT_EQ(document.edited()["S"]["poses"]["p"]["pivot"], json({4, 7}));
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(document.edited(), json::parse(scLayouts));
    // Undoing all edits also clears the changed state, so it is not enough for a document to have
    // been edited once.
    EXPECT_FALSE(document.isDirty());
    ASSERT_TRUE(document.redo());
    ASSERT_TRUE(document.redo());
    EXPECT_EQ(document.edited(), both);
}
