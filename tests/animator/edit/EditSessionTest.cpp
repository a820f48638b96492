#include "animator/edit/EditSession.hpp"

#include "animator/model/Animation.hpp"
#include "framework/Utility.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace quelvo;

namespace
{

json heroLayouts()
{
    return json::parse(R"({"Hero": {"cols": 4, "rows": 2, "poses": {
        "walk": {"frames": [0, 1], "loop": true}}}})");
}

struct Editing
{
    test::TempDir dir;
    LayoutDocument document{heroLayouts()};
    Animation animation{heroLayouts()};
    EditSession edits{document, animation, dir.file("layouts.json")};

    Editing() { animation.restoreSelection(0, 0, "Hero", "walk"); }
};

} // namespace

// What plays follows every edit that changed the layouts, with no step to remember: an edit, its
// undo and redo, and a disk change taken in.
TEST(EditSession, WhatPlaysFollowsEveryChangeOfTheLayouts)
{
    Editing e;
    ASSERT_EQ(e.animation.frameCount(), 2u);

    e.edits.edit([](LayoutDocument& document) { document.appendFrame("Hero", "walk", 5); });
    EXPECT_EQ(e.animation.frameCount(), 3u);
    EXPECT_EQ(e.animation.getLayouts(), e.document.edited());

    EXPECT_TRUE(e.edits.undo());
    EXPECT_EQ(e.animation.frameCount(), 2u);
    EXPECT_TRUE(e.edits.redo());
    EXPECT_EQ(e.animation.frameCount(), 3u);

    // With unsaved edits a change on disk waits for the choice, and the edits play meanwhile.
    json newer = heroLayouts();
    newer["Hero"]["poses"]["walk"]["frames"] = json::array({0, 1, 2, 3});
    e.edits.diskChanged(newer);
    EXPECT_TRUE(e.document.hasConflict());
    EXPECT_EQ(e.animation.frameCount(), 3u);
    e.edits.edit([](LayoutDocument& document) { document.takeDisk(); });
    EXPECT_EQ(e.animation.frameCount(), 4u);
}

// An edit that is refused changes nothing that plays, and its problem stays for the editor to
// show until an edit changes the layouts.
TEST(EditSession, ARefusedEditLeavesWhatPlaysAndItsProblemShows)
{
    Editing e;
    const std::uint64_t revision = e.animation.modelRevision();
    const std::string problem =
        e.edits.edit([](LayoutDocument& document) { return document.addPose("Hero", "walk"); });
    EXPECT_NE(problem, "");
    EXPECT_EQ(e.animation.modelRevision(), revision) << "nothing was handed to the animation";
    e.edits.setProblem(problem);
    EXPECT_EQ(e.edits.problem(), problem);

    EXPECT_FALSE(e.edits.undo()) << "nothing to undo";
    EXPECT_EQ(e.edits.problem(), problem);
    e.edits.edit([](LayoutDocument& document) { document.setLoop("Hero", "walk", false); });
    EXPECT_EQ(e.edits.problem(), "");
}

// Saving writes the edited layouts and says what it could not do.
TEST(EditSession, SavingWritesTheEditsAndSaysWhatWentWrong)
{
    Editing e;
    e.edits.edit([](LayoutDocument& document) { document.appendFrame("Hero", "walk", 7); });
    e.edits.save();
    EXPECT_EQ(e.edits.problem(), "");
    EXPECT_EQ(readJson(e.dir.file("layouts.json")), e.document.edited());
    EXPECT_FALSE(e.document.isDirty());

    // Changed on disk meanwhile, with edits: nothing written, the line says why.
    e.edits.edit([](LayoutDocument& document) { document.appendFrame("Hero", "walk", 6); });
    writeJson(e.dir.file("layouts.json"), heroLayouts());
    e.edits.save();
    EXPECT_EQ(e.edits.problem(), "Not saved: the file changed on disk; choose first.");
    EXPECT_EQ(readJson(e.dir.file("layouts.json")), heroLayouts());
}
