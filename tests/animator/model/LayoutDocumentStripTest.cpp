/*
 * Checks edits to one pose's frame strip in a layout document, the click rule that selects strip
 * entries, and the undo history. Each table row parses a pose, applies one edit through a lambda
 * and compares the resulting JSON, or proves that a refused edit left the document as it was. The
 * history tests record the whole document after each edit and walk those snapshots backward and
 * forward. The last test runs the document against a real file, because dirtiness depends on what
 * was last loaded or saved while the undo steps survive a save.
 */
#include "animator/files/LayoutFile.hpp"
#include "animator/model/LayoutDocument.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

using nlohmann::json;
using namespace quelvo;

namespace
{

// A style with one pose whose members are `pose` (a JSON object text).
json layoutWith(const char* pose)
{
    // The raw string holds an empty "poses" object, and the pose text is parsed separately into
    // it, so a malformed pose throws here rather than reaching the document.
    json layout = json::parse(R"({"S": {"cols": 4, "rows": 1, "poses": {}}})");
    layout["S"]["poses"]["p"] = json::parse(pose);
    return layout;
}

// One row of the table below: the pose before, one edit, and the pose expected after it. Comparing
// whole poses also catches an edit that disturbs a member it should leave alone.
struct StripCase
{
    const char* what;
    const char* before;
    // Returns the document's own answer, true when the edit was accepted. The loop checks it
    // against whether `after` is set.
    std::function<bool(LayoutDocument&)> edit;
    const char* after; // null: refused, nothing changed
};

} // namespace

TEST(LayoutDocumentStrip, EditsKeepOneDurationPerFrame)
{
    using E = LayoutDocument::Entries;
    // Durations travel with their frames. Inserting at 2 into durations 10, 20, 30 copies the 20
    // of entry 1, while inserting at 0 has no entry before it and copies the first. The target of
    // a move is the index the frame ends up at: moving 0 to 2 in [0, 1, 2, 3] gives [1, 2, 0, 3].
    const StripCase cases[] = {
        {"insert after the selection takes its neighbour's duration",
         R"({"frames": [0, 1, 2], "durations": [10, 20, 30], "loop": true})",
         [](LayoutDocument& d) { return d.insertFrame("S", "p", 2, 3); },
         R"({"frames": [0, 1, 3, 2], "durations": [10, 20, 20, 30], "loop": true})"},
        {"insert first takes the first's duration",
         R"({"frames": [0, 1], "durations": [10, 20], "loop": true})",
         [](LayoutDocument& d) { return d.insertFrame("S", "p", 0, 3); },
         R"({"frames": [3, 0, 1], "durations": [10, 10, 20], "loop": true})"},
        {"insert at the end of an untimed pose", R"({"frames": [0], "loop": true})",
         [](LayoutDocument& d) { return d.insertFrame("S", "p", 1, 2); },
         R"({"frames": [0, 2], "loop": true})"},
        {"insert past the end is refused", R"({"frames": [0], "loop": true})",
         [](LayoutDocument& d) { return d.insertFrame("S", "p", 2, 2); }, nullptr},
        {"a negative cell is refused", R"({"frames": [0], "loop": true})",
         [](LayoutDocument& d) { return d.insertFrame("S", "p", 0, -1); }, nullptr},
        {"move forward", R"({"frames": [0, 1, 2, 3], "durations": [1, 2, 3, 4]})",
         [](LayoutDocument& d) { return d.moveFrame("S", "p", 0, 2); },
         R"({"frames": [1, 2, 0, 3], "durations": [2, 3, 1, 4]})"},
        {"move backward", R"({"frames": [0, 1, 2, 3], "durations": [1, 2, 3, 4]})",
         [](LayoutDocument& d) { return d.moveFrame("S", "p", 3, 0); },
         R"({"frames": [3, 0, 1, 2], "durations": [4, 1, 2, 3]})"},
        {"move past the end is refused", R"({"frames": [0, 1]})",
         [](LayoutDocument& d) { return d.moveFrame("S", "p", 0, 2); }, nullptr},
        {"remove from the middle, unsorted",
         R"({"frames": [5, 6, 7, 8, 9], "durations": [1, 2, 3, 4, 5]})",
         [](LayoutDocument& d) {
             // Entries may come unsorted and repeated. Entries 1 and 3 (frames 6 and 8) each go
             // once, along with durations 2 and 4; erasing 3 twice would also take frame 9.
             return d.removeFrames("S", "p", E{3, 1, 3});
         },
         R"({"frames": [5, 7, 9], "durations": [1, 3, 5]})"},
        {"remove with an entry past the end is refused", R"({"frames": [5, 6]})",
         [](LayoutDocument& d) {
             // Entry 0 exists but entry 2 does not, and the whole call is refused: a removal is
             // all or nothing.
             return d.removeFrames("S", "p", E{0, 2});
         },
         nullptr},
        {"duration of all writes one duration",
         R"({"frames": [0, 1], "durations": [10, 20], "loop": true})",
         [](LayoutDocument& d) { return d.setDurations("S", "p", E{}, 80, 999); },
         R"({"frames": [0, 1], "duration": 80, "loop": true})"},
        {"every entry selected is all", R"({"frames": [0, 1]})",
         [](LayoutDocument& d) {
             // Naming both entries of a two-frame pose counts as all of them, just like the empty
             // list in the row above, so a single "duration" is written. The fallback 999 goes
             // unused.
             return d.setDurations("S", "p", E{0, 1}, 80, 999);
         },
         R"({"frames": [0, 1], "duration": 80})"},
        {"some entries of an untimed pose: the others keep Frame Speed's interval",
         R"({"frames": [0, 1, 2]})",
         [](LayoutDocument& d) { return d.setDurations("S", "p", E{1}, 300, 167); },
         R"({"frames": [0, 1, 2], "durations": [167, 300, 167]})"},
        {"some entries of a pose with one duration: the others keep it",
         R"({"frames": [0, 1, 2], "duration": 50})",
         [](LayoutDocument& d) {
             // The unselected entry takes the pose's own 50 and not the fallback 167, which counts
             // only when the pose has no timing of its own. The single "duration" is replaced by
             // the list.
             return d.setDurations("S", "p", E{0, 2}, 300, 167);
         },
         R"({"frames": [0, 1, 2], "durations": [300, 50, 300]})"},
        {"a duration below 1 ms is refused", R"({"frames": [0, 1]})",
         [](LayoutDocument& d) { return d.setDurations("S", "p", E{}, 0, 100); }, nullptr},
        {"back to Frame Speed", R"({"frames": [0], "durations": [5], "duration": 7})",
         [](LayoutDocument& d) { return d.clearDurations("S", "p"); }, R"({"frames": [0]})"},
        {"direction", R"({"frames": [0]})",
         [](LayoutDocument& d) { return d.setDirection("S", "p", Direction::PingPongReverse); },
         R"({"frames": [0], "direction": "pingpong_reverse"})"},
        {"forward where there was another direction", R"({"frames": [0], "direction": "reverse"})",
         [](LayoutDocument& d) { return d.setDirection("S", "p", Direction::Forward); },
         R"({"frames": [0], "direction": "forward"})"},
        {"repeat", R"({"frames": [0], "loop": false})",
         [](LayoutDocument& d) { return d.setRepeat("S", "p", 3); },
         R"({"frames": [0], "loop": false, "repeat": 3})"},
        {"repeat once is the default", R"({"frames": [0], "loop": false, "repeat": 3})",
         [](LayoutDocument& d) { return d.setRepeat("S", "p", 1); },
         R"({"frames": [0], "loop": false})"},
        {"repeat 0 is refused", R"({"frames": [0], "loop": false})",
         [](LayoutDocument& d) { return d.setRepeat("S", "p", 0); }, nullptr},
        {"frames that are not a list are not edited", R"({"frames": 3})",
         [](LayoutDocument& d) { return d.insertFrame("S", "p", 0, 1); }, nullptr},
    };
    // Each row gets a fresh document, so no row depends on the edits of another.
    for (const StripCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Kept beside the document as the reference for the refusal check, which compares the
        // complete layout and not just the pose.
        const json layout = layoutWith(test.before);
        LayoutDocument document(layout);
        EXPECT_EQ(test.edit(document), test.after != nullptr);
        if (test.after)
        {
            // Both sides are parsed JSON, so the order of members and the spacing in the table's
            // text do not matter.
            EXPECT_EQ(document.edited()["S"]["poses"]["p"], json::parse(test.after));
            EXPECT_TRUE(document.isDirty());
        }
        else
        {
            // A refusal must leave no trace: same content, not dirty, and no step that undo would
            // spend on nothing.
            EXPECT_EQ(document.edited(), layout);
            EXPECT_FALSE(document.isDirty());
            EXPECT_FALSE(document.canUndo());
        }
        // A pose of another style is never a target.
        EXPECT_FALSE(LayoutDocument(layout).insertFrame("T", "p", 0, 0));
    }
}

// Checks the selection rule on its own, without a document: the function gets the old selection,
// the anchor and the click, and returns the new selection in ascending order.
TEST(LayoutDocumentStrip, ClickSelects)
{
    struct Case
    {
        StripEntries before;
        // The fixed end of a range click. The rows with neither flag or with toggle set give
        // results that do not depend on it.
        std::size_t anchor;
        std::size_t entry;
        bool toggle;
        bool range;
        StripEntries after;
    };
    // A plain click replaces the selection; toggle adds the entry or takes it out, so 2 joins {1,
    // 4} and leaves {1, 2, 4}. A range includes both ends and works in either direction: anchor 5
    // with a click on 3 gives {3, 4, 5}.
    const Case cases[] = {
        {{1, 2}, 1, 4, false, false, {4}},      {{1, 4}, 1, 2, true, false, {1, 2, 4}},
        {{1, 2, 4}, 1, 2, true, false, {1, 4}}, {{1}, 1, 4, false, true, {1, 2, 3, 4}},
        {{5}, 5, 3, false, true, {3, 4, 5}},    {{}, 0, 0, true, false, {0}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(clickedSelection(test.before, test.anchor, test.entry, test.toggle, test.range),
                  test.after)
            << "click on " << test.entry;
}

// Snapshots are compared as whole documents, so an undo step that restores only part of an edit
// shows up at the exact state where it happened.
TEST(LayoutDocumentHistory, UndoAndRedoEveryKindOfEdit)
{
    const json disk = layoutWith(R"({"frames": [0, 1], "loop": true})");
    LayoutDocument document(disk);
    EXPECT_FALSE(document.undo()) << "nothing to undo after a load";

    // One of each kind of edit, the document after each kept to compare.
    std::vector<json> states{document.edited()};
    // The order matters, since later edits need what earlier ones made: "q" must exist before it
    // gets a frame, "T" before it is renamed to "U", and the insert gives "p" the third frame that
    // moving 0 to 2 requires.
    const std::function<void()> edits[] = {
        [&] { document.setGrid("S", 8, 2); },
        [&] { document.addPose("S", "q"); },
        [&] { document.appendFrame("S", "q", 3); },
        [&] { document.insertFrame("S", "p", 1, 2); },
        [&] { document.setDurations("S", "p", {0}, 40, 100); },
        [&] { document.setDirection("S", "p", Direction::PingPong); },
        [&] { document.setLoop("S", "p", false); },
        [&] { document.setRepeat("S", "p", 2); },
        [&] { document.moveFrame("S", "p", 0, 2); },
        [&] { document.removeFrames("S", "p", {1}); },
        [&] { document.renamePose("S", "q", "r"); },
        [&] { document.setSheets("S", "hero"); },
        [&] { document.addStyle("T", 2, 2); },
        [&] { document.renameStyle("T", "U"); },
        [&] { document.removeStyle("U"); },
        [&] { document.removePose("S", "r"); },
        [&] { document.clearFrames("S", "p"); },
    };
    for (const auto& edit : edits)
    {
        edit();
        // Stops the test if an edit changed nothing. Such an edit adds no undo step, and the loops
        // below count on exactly one step per snapshot.
        ASSERT_NE(document.edited(), states.back()) << "edit " << states.size() << " changed";
        states.push_back(document.edited());
    }
    // Stops at 1 because state 0 is the loaded document, which has no edit before it: 17 edits
    // give 18 states and 17 undos.
    for (std::size_t at = states.size() - 1; at > 0; --at)
    {
        ASSERT_TRUE(document.undo());
        EXPECT_EQ(document.edited(), states[at - 1]) << "undo to state " << at - 1;
    }
    // One undo more than there were edits must be refused and leave the loaded state in place.
    EXPECT_FALSE(document.undo());
    EXPECT_FALSE(document.isDirty()) << "undone back to the file as loaded";
    for (std::size_t at = 1; at < states.size(); ++at)
    {
        ASSERT_TRUE(document.redo());
        EXPECT_EQ(document.edited(), states[at]) << "redo to state " << at;
    }
    EXPECT_FALSE(document.redo());
    EXPECT_TRUE(document.isDirty());
    EXPECT_EQ(document.toSave(), states.back()) << "what is redone is saved";

    // An edit after an undo drops what could be redone.
    document.undo();
    // The undo above left the second to last state, whose grid is 8 by 2, so this is a real change
    // and starts a new branch of the history.
    document.setGrid("S", 3, 3);
    EXPECT_FALSE(document.canRedo());
    EXPECT_FALSE(document.redo());
    // A refused edit, or one that changes nothing, is no step.
    const json now = document.edited();
    // The grid is already 3 by 3 and position 99 lies past the end of the strip. Had either call
    // recorded a step, the single undo below would not get back past the first 3 by 3 edit.
    document.setGrid("S", 3, 3);
    document.insertFrame("S", "p", 99, 0);
    ASSERT_TRUE(document.undo());
    EXPECT_NE(document.edited(), now);
    // The state the branch started from, reached with one undo.
    EXPECT_EQ(document.edited(), states[states.size() - 2]);
}

TEST(LayoutDocumentHistory, SavingKeepsTheHistoryAndTakingTheDiskStartsAnew)
{
    const std::string path = ::testing::TempDir() + "history_layouts.json";
    const json disk = layoutWith(R"({"frames": [0], "loop": true})");
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything else uses the path.
        std::ofstream(path) << disk.dump();
    }
    LayoutDocument document(disk);
    document.appendFrame("S", "p", 1);
    // An empty string means the save succeeded. The test stops otherwise, as the checks below
    // assume the file holds the edit.
    ASSERT_EQ(saveLayoutFile(document, path), "");
    EXPECT_FALSE(document.isDirty());
    ASSERT_TRUE(document.undo()) << "the edit saved can still be undone";
    EXPECT_TRUE(document.isDirty()) << "and is then a change to save";
    // Undoing past the save makes the loaded layout the content to write next, although the file
    // now holds the appended frame.
    EXPECT_EQ(document.toSave(), disk);
    ASSERT_TRUE(document.redo());
    EXPECT_FALSE(document.isDirty()) << "redone to what is on disk";

    // A change on disk taken in (no edits): the history starts from it.
    json changed = document.edited();
    // Only the column count differs from the document, so the comparison below shows that the
    // disk's version was taken.
    changed["S"]["cols"] = 9;
    document.diskChanged(changed);
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(document.edited(), changed);

    // Edits, then a disk change chosen over them: again a new history.
    document.setGrid("S", 2, 2);
    changed["S"]["rows"] = 7;
    // Now there is an unsaved edit, so the same call that took the disk's version silently above
    // raises a conflict instead.
    document.diskChanged(changed);
    ASSERT_TRUE(document.hasConflict());
    EXPECT_FALSE(document.undo()) << "no undo while the choice waits";
    // Drops the 2 by 2 edit along with its undo step. The result has 9 columns and 7 rows, both
    // from the disk's version.
    document.takeDisk();
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(document.edited(), changed);
    std::remove(path.c_str());
}
