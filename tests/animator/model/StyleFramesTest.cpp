/*
 * Checks which style an opened sheet selects and where on the sheet a style's frames lie.
 * claimsSheet judges one style against a file name; Animation takes the first style in byte order
 * that claims the sheet and goes back to the pose last used with it, from a map that
 * AnimatorSettings can write and read. The later tests cover styles made of rectangles instead of
 * a grid, and the notes shown for styles that cannot be played.
 */
#include "animator/model/StyleFrames.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/AnimatorSettings.hpp"
#include "support/TestSupport.hpp"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using namespace quelvo;

TEST(StyleFrames, SheetsFiltersClaimNamesByTheFileFilterRules)
{
    struct Case
    {
        json style;
        const char* sheet;
        bool claims;
    };
    // A term with a leading '-' shuts names out and the others let them in, whatever the case of
    // the letters. A filter of exclusions alone claims the rest, but one without any terms claims
    // nothing, so an empty member does not catch every sheet. 'image' asks for the exact name.
    const Case cases[] = {
        {{{"sheets", "-old,hero"}}, "hero.png", true},
        {{{"sheets", "-old,hero"}}, "Hero_run.png", true},
        {{{"sheets", "-old,hero"}}, "hero_old.png", false},
        {{{"sheets", "-old,hero"}}, "villain.png", false},
        {{{"sheets", "-old"}}, "villain.png", true},
        {{{"sheets", ""}}, "hero.png", false},
        {{{"sheets", " , "}}, "hero.png", false},
        {{{"sheets", 3}}, "hero.png", false},
        {json::object(), "hero.png", false},
        {{{"image", "hero.png"}}, "hero.png", true},
        {{{"image", "hero.png"}}, "hero.png.bak", false},
        {json(3), "hero.png", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style.dump() + " " + c.sheet);
        EXPECT_EQ(claimsSheet(c.style, c.sheet), c.claims);
    }
}

TEST(StyleFrames, AnOpenedSheetSelectsTheFirstClaimingStyleWithItsLastPose)
{
    const json layouts = json::parse(R"({
        "Any": {"cols": 1, "rows": 1, "poses": {"x": {"frames": [0], "loop": true}}},
        "Hero": {"cols": 2, "rows": 1, "sheets": "-old,hero", "poses": {
            "idle": {"frames": [0], "loop": true}, "run": {"frames": [1, 0], "loop": true}}},
        "HeroToo": {"cols": 4, "rows": 1, "sheets": "hero", "poses": {
            "a": {"frames": [0], "loop": true}}},
        "Knight": {"cols": 1, "rows": 2, "sheets": "knight", "poses": {
            "b": {"frames": [1], "loop": true}, "c": {"frames": [0], "loop": true}}}
    })");
    Animation animation(layouts);
    animation.restoreSelection(0, 0);

    EXPECT_FALSE(animation.sheetOpened("tree.png")) << "nothing claims it";
    EXPECT_EQ(animation.styleName(), "Any");

    EXPECT_TRUE(animation.sheetOpened("hero.png"));
    EXPECT_EQ(animation.styleName(), "Hero") << "the first in byte order, not HeroToo";
    EXPECT_EQ(animation.poseName(), "idle") << "its first pose before any was used";

    animation.pickPose(1);
    // Moves off frame 0, so that the 0 expected after coming back shows a restart and not a frame
    // that never changed.
    animation.setFrame(1);
    EXPECT_TRUE(animation.sheetOpened("knight.png"));
    EXPECT_EQ(animation.styleName(), "Knight");
    animation.pickPose(1);
    EXPECT_TRUE(animation.sheetOpened("hero_2.png"));
    EXPECT_EQ(animation.poseName(), "run") << "the pose last used with the style";
    EXPECT_EQ(animation.frame(), 0) << "restarted";
    EXPECT_TRUE(animation.sheetOpened("hero_old.png")) << "HeroToo has no exclusion";
    EXPECT_EQ(animation.styleName(), "HeroToo");
    EXPECT_TRUE(animation.sheetOpened("knight.png"));
    EXPECT_EQ(animation.poseName(), "c");

    // Remembered across runs through the settings.
    test::TempDir dir;
    JsonFileWrapper config(dir.file("config.json"));
    AnimatorSettings::applyDefaults(config);
    AnimatorSettings settings;
    settings.posesByStyle = animation.posesByStyle();
    // Names that a JSON path could misread: '0' as an array index, '/' and '~' as its special
    // characters. They have to come back as plain keys.
    settings.posesByStyle["0"] = "looks like an index";
    settings.posesByStyle["a/b~c"] = "p";
    settings.write(config);
    const AnimatorSettings read = AnimatorSettings::read(config);
    EXPECT_EQ(read.posesByStyle, settings.posesByStyle);
    EXPECT_EQ(read.posesByStyle.at("Hero"), "run");

    Animation next(layouts);
    // The remembered poses go in before the sheet is opened, as opening it is what looks them up.
    next.setPosesByStyle(read.posesByStyle);
    next.restoreSelection(0, 0);
    next.sheetOpened("hero.png");
    EXPECT_EQ(next.poseName(), "run");
}

TEST(StyleFrames, ASheetsMemberOfTheWrongKindIsNamed)
{
    Animation animation(json::parse(R"({
        "Hero": {"cols": 2, "rows": 1, "sheets": ["hero"], "poses": {
            "idle": {"frames": [0], "loop": true}}}})"));
    animation.restoreSelection(0, 0);
    // The pose alone would play; the wrong member belongs to the style, so the note carries the
    // style's name without a pose.
    EXPECT_EQ(animation.unplayableNote(), "Hero: 'sheets' must be a string, is an array");
    EXPECT_FALSE(animation.sheetOpened("hero.png"));
}

TEST(StyleFrames, RectangleStylesGiveEachFrameItsOwnPlace)
{
    const json style = json::parse(R"({
        "rects": [
            {"x": 0, "y": 0, "w": 16, "h": 8},
            {"x": 16, "y": 0, "w": 4, "h": 6, "offsetX": 3, "offsetY": 1, "width": 16,
             "height": 8},
            {"x": 20, "y": 0, "w": 8, "h": 16, "rotated": true}],
        "poses": {"p": {"frames": [0, 1, 2], "loop": true}}})");
    struct Case
    {
        int cell;
        FrameRect expected;
    };
    // Offsets left out are 0, and a whole size left out is the rectangle's own. A rotated one has
    // its sides swapped: 8 x 16 on the sheet stands for a 16 x 8 frame. Cells past either end give
    // an empty FrameRect.
    const Case cases[] = {
        {0, {{0, 0, 16, 8}, {0, 0}, {16, 8}, false}},
        {1, {{16, 0, 4, 6}, {3, 1}, {16, 8}, false}},
        {2, {{20, 0, 8, 16}, {0, 0}, {16, 8}, true}},
        {3, {}},
        {-1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cell);
        EXPECT_TRUE(frameOf(style, {64, 64}, c.cell) == c.expected);
    }
    for (const Case& c : cases)
    {
        // Cells 3 and -1 have no rectangle to write.
        if (c.cell < 0 || c.cell > 2)
            continue;
        SCOPED_TRACE(c.cell);
        EXPECT_TRUE(frameOf(json{{"rects", {frameRectJson(c.expected)}}}, {64, 64}, 0) ==
                    c.expected)
            << "written and read back";
    }
    // A grid gives its cells as they have always been cut.
    EXPECT_TRUE(frameOf(json{{"cols", 4}, {"rows", 2}}, {128, 64}, 5) ==
                (FrameRect{{32, 32, 32, 32}, {0, 0}, {32, 32}, false}));

    struct Problem
    {
        const char* style;
        const char* note;
    };
    // A rectangle needs all four of x, y, w and h, and 'rotated' must be a boolean, not 1. An
    // importProblem is shown as it stands, without the style's name in front.
    const Problem problems[] = {
        {R"({"rects": {}, "poses": {}})", "S: 'rects' must be an array"},
        {R"({"rects": [{"x": 0, "y": 0, "w": 1}], "poses": {}})",
         "S: 'rects' entry 0 is not a rectangle"},
        {R"({"rects": [{"x": 0, "y": 0, "w": 1, "h": 1, "rotated": 1}], "poses": {}})",
         "S: 'rects' entry 0 is not a rectangle"},
        {R"({"rects": []})", "S: 'poses' is missing"},
        {R"({"importProblem": "s.json: 'frames' is missing"})", "s.json: 'frames' is missing"},
    };
    for (const Problem& p : problems)
    {
        SCOPED_TRACE(p.style);
        Animation animation(json{{"S", json::parse(p.style)}});
        animation.restoreSelection(0, 0);
        EXPECT_EQ(animation.unplayableNote(), p.note);
        EXPECT_EQ(animation.currentCell({64, 64}), sf::IntRect());
    }
}
