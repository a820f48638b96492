/*
 * Checks how a layout document guards names, builds poses and merges its edits with a file that
 * changes underneath it. The tests start from one fixture, call the editing methods and compare
 * the edited JSON with an expected text. The saving test follows the full path: edit, learn of a
 * newer disk version, settle the conflict, save, and read the file back. Its later steps reuse the
 * same document, so their order matters.
 */
#include "animator/model/LayoutDocument.hpp"
#include "animator/files/LayoutFile.hpp"
#include "framework/Utility.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace quelvo;

namespace
{

// Parses a new copy on each call, so a test can change one copy and still compare with an
// untouched one.
json disk()
{
    // "note" and "mine" stand for members the editor does not know and must carry through a save.
    // "Broken" has a text where a number belongs and no poses, which makes it a style that cannot
    // be edited.
    return json::parse(R"({
        "Hero": {"cols": 4, "rows": 2, "note": "kept", "poses": {
            "walk": {"frames": [0, 1], "loop": true, "durations": [100, 200], "mine": 1}}},
        "Other": {"cols": 2, "rows": 2, "poses": {"x": {"frames": [3], "loop": false}}},
        "Broken": {"cols": "2"}
    })");
}

} // namespace

// Naming methods answer with the message to show, or an empty string on success. A name of spaces
// alone counts as empty.
TEST(LayoutDocument, NamesMustBeNonEmptyAndUniqueAtTheirLevel)
{
    LayoutDocument document(disk());
    EXPECT_EQ(document.addStyle("", 1, 1), "A style needs a name.");
    EXPECT_EQ(document.addStyle("  ", 1, 1), "A style needs a name.");
    EXPECT_EQ(document.addStyle("Hero", 1, 1), "There is already a style named 'Hero'.");
    EXPECT_EQ(document.addPose("Hero", "walk"), "There is already a pose named 'walk' in Hero.");
    EXPECT_EQ(document.addPose("Hero", ""), "A pose needs a name.");
    EXPECT_EQ(document.renameStyle("Hero", "Other"), "There is already a style named 'Other'.");
    // Renaming a pose to the name it already has is refused too, since that name is taken, even if
    // by the pose itself.
    EXPECT_EQ(document.renamePose("Hero", "walk", "walk"),
              "There is already a pose named 'walk' in Hero.");
    EXPECT_FALSE(document.isDirty()) << "refusals change nothing";
    EXPECT_EQ(document.edited(), disk());

    EXPECT_EQ(document.addPose("Other", "walk"), "") << "another style's pose names are free";
    EXPECT_TRUE(document.isDirty());
}

TEST(LayoutDocument, BuildingAPoseCellByCell)
{
    LayoutDocument document(disk());
    // Zero columns are raised to 1, as the next check shows, while the 3 rows stay. The same lower
    // limit applies to changing the grid later.
    ASSERT_EQ(document.addStyle("New", 0, 3), "");
    EXPECT_EQ(document.edited()["New"], json::parse(R"({"cols": 1, "rows": 3, "poses": {}})"));
    ASSERT_EQ(document.addPose("New", "jump"), "");
    // Cell 2 comes twice: a pose may show a cell more than once, and frames keep the order in
    // which they were appended.
    for (int cell : {2, 0, 2})
        document.appendFrame("New", "jump", cell);
    EXPECT_EQ(document.edited()["New"]["poses"]["jump"],
              json::parse(R"({"frames": [2, 0, 2], "loop": true})"));
    // Takes off the last frame of the strip, here the second 2, whatever edit was made last: this
    // is not the history's undo.
    document.undoLastFrame("New", "jump");
    document.setLoop("New", "jump", false);
    EXPECT_EQ(document.edited()["New"]["poses"]["jump"],
              json::parse(R"({"frames": [2, 0], "loop": false})"));
    document.clearFrames("New", "jump");
    // On an empty strip this does nothing, and "frames" stays an empty list rather than
    // disappearing.
    document.undoLastFrame("New", "jump");
    EXPECT_EQ(document.edited()["New"]["poses"]["jump"]["frames"], json::array());

    // Durations keep one entry per frame.
    document.appendFrame("Hero", "walk", 5);
    // The new frame copies the last duration, 200, so three frames have three durations. Taking
    // the frame off again must drop that copy too, leaving the pose exactly as loaded.
    EXPECT_EQ(document.edited()["Hero"]["poses"]["walk"]["durations"], json({100, 200, 200}));
    document.undoLastFrame("Hero", "walk");
    EXPECT_EQ(document.edited()["Hero"]["poses"]["walk"], disk()["Hero"]["poses"]["walk"]);

    EXPECT_EQ(document.renamePose("New", "jump", "hop"), "");
    EXPECT_TRUE(document.edited()["New"]["poses"].contains("hop"));
    document.removePose("New", "hop");
    // Minus one row becomes 1, which is why the grid below reads 8 by 1.
    document.setGrid("New", 8, -1);
    document.setSheets("New", "-old,hero");
    EXPECT_EQ(document.edited()["New"],
              json::parse(R"({"cols": 8, "rows": 1, "sheets": "-old,hero", "poses": {}})"));
    EXPECT_TRUE(document.isEditable("Hero"));
    EXPECT_FALSE(document.isEditable("Broken"));
    EXPECT_FALSE(document.isEditable("Missing"));
}

// Walks one document through both answers to a conflict, keeping the edits and then taking the
// disk, and finally through a disk change that meets no edits.
TEST(LayoutDocument, SavingKeepsUnknownMembersAndUntouchedStylesAsOnDisk)
{
    test::TempDir dir;
    const std::string path = dir.file("layouts.json");
    LayoutDocument document(disk());
    // Three kinds of change follow, so that the merge has to handle an edited style, a renamed one
    // and a removed one.
    document.appendFrame("Hero", "walk", 3);
    ASSERT_EQ(document.renameStyle("Other", "Renamed"), "");
    document.removeStyle("Broken");

    // Meanwhile the disk changed a style the editor did not touch: that change stays.
    json newer = disk();
    newer["Added"] = {{"cols", 1}, {"rows", 1}, {"poses", json::object()}};
    document.diskChanged(newer);
    EXPECT_TRUE(document.hasConflict());
    // Puts the edits on top of the newer disk version, so the save below contains both them and
    // "Added".
    document.keepEdits();
    EXPECT_FALSE(document.hasConflict());

    saveLayoutFile(document, path);
    EXPECT_FALSE(document.isDirty());
    const json saved = readJson(path);
    // Built from the newer disk version, not from the fixture, so a save that wrote the older
    // layout back would lose "Added" and fail here.
    json expected = newer;
    expected["Hero"]["poses"]["walk"]["frames"] = {0, 1, 3};
    expected["Hero"]["poses"]["walk"]["durations"] = {100, 200, 200};
    expected["Renamed"] = expected["Other"];
    expected.erase("Other");
    expected.erase("Broken");
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(saved["Hero"]["note"], "kept");
    EXPECT_EQ(saved["Hero"]["poses"]["walk"]["mine"], 1);
    // Written in the settings' layout (2-space indent, sorted members, one final newline), but
    // lists of numbers on one line, as written by hand.
    EXPECT_EQ(test::readFile(path), jsonText(saved, JsonArrays::NumbersOnOneLine) + "\n");
    // Checks the text itself, because parsed JSON cannot show whether the list stayed on one line.
    EXPECT_NE(test::readFile(path).find(R"("frames": [0, 1, 3],)"), std::string::npos);

    // Edits, then a disk change taken instead of them.
    document.appendFrame("Hero", "walk", 7);
    // This drops "Added" and the saved edits from the disk's side, yet the document must go on
    // showing frame 7 until a choice is made.
    document.diskChanged(disk());
    EXPECT_EQ(document.edited()["Hero"]["poses"]["walk"]["frames"], json({0, 1, 3, 7}))
        << "the edits stay until the choice";
    document.takeDisk();
    EXPECT_FALSE(document.isDirty());
    EXPECT_EQ(document.edited(), disk());

    // Without edits a disk change is simply taken.
    document.diskChanged(newer);
    // Taking the disk left the document without edits, so the newer version replaces it at once
    // and raises no conflict.
    EXPECT_FALSE(document.hasConflict());
    EXPECT_EQ(document.edited(), newer);
}
