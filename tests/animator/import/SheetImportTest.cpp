/*
 * Checks how JSON descriptions of sprite sheets, in the Aseprite and TexturePacker forms, turn
 * into animation styles. An import returns a style holding rects and poses or, when the text
 * doesn't fit, one with an importProblem member. The tests inspect that JSON directly, then hand
 * it to an Animation to see that it plays, stays unplayable with the same message, or gives way to
 * a layout style of the same name. The last test converts imported frames back into a plain grid
 * style where they allow it.
 */
#include "animator/import/SheetImport.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/StyleFrames.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nlohmann::json;
using namespace quelvo;
using namespace quelvo::sheetImport;

namespace
{

// An Aseprite sheet of four 16 x 16 frames in a row, in the "hash" layout: frame names in play
// order (not in byte order: "b 10" before "b 2"), two tags.
const char* const scAsepriteHash = R"({
  "frames": {
    "b 10.aseprite": {"frame": {"x": 0, "y": 0, "w": 16, "h": 16}, "rotated": false,
      "trimmed": false, "spriteSourceSize": {"x": 0, "y": 0, "w": 16, "h": 16},
      "sourceSize": {"w": 16, "h": 16}, "duration": 100},
    "b 2.aseprite": {"frame": {"x": 16, "y": 0, "w": 16, "h": 16}, "rotated": false,
      "trimmed": false, "spriteSourceSize": {"x": 0, "y": 0, "w": 16, "h": 16},
      "sourceSize": {"w": 16, "h": 16}, "duration": 250},
    "a 3.aseprite": {"frame": {"x": 32, "y": 0, "w": 8, "h": 6}, "rotated": false,
      "trimmed": true, "spriteSourceSize": {"x": 4, "y": 5, "w": 8, "h": 6},
      "sourceSize": {"w": 16, "h": 16}, "duration": 50},
    "a 4.aseprite": {"frame": {"x": 48, "y": 0, "w": 16, "h": 16}, "duration": 75}
  },
  "meta": {"app": "http://www.aseprite.org/", "image": "hero.png", "size": {"w": 64, "h": 16},
    "frameTags": [
      {"name": "walk", "from": 0, "to": 1, "direction": "forward", "color": "#000000ff"},
      {"name": "jump", "from": 1, "to": 3, "direction": "pingpong", "repeat": "2"},
      {"name": "walk", "from": 3, "to": 3, "direction": "reverse"}
    ]}
})";

// The same frames in the "array" layout, without tags.
const char* const scAsepriteArray = R"({
  "frames": [
    {"filename": "f0", "frame": {"x": 0, "y": 0, "w": 16, "h": 16}, "duration": 100},
    {"filename": "f1", "frame": {"x": 16, "y": 0, "w": 16, "h": 16}, "duration": 250}
  ],
  "meta": {"app": "http://www.aseprite.org/", "frameTags": []}
})";

// Each inner pair starts with a string, so nlohmann's list constructor builds an object here and
// not an array of arrays.
json rect(int x, int y, int w, int h)
{
    return {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

} // namespace

TEST(SheetImport, AsepriteFramesAndTagsBecomePosesWithDurations)
{
    const json style = importDescription("hero.json", "hero.png", scAsepriteHash);
    // A failed import still returns a style, so the absence of importProblem is what marks
    // success; the dump shows the reason if it is there.
    ASSERT_FALSE(style.contains("importProblem")) << style.dump();
    EXPECT_EQ(style["image"], "hero.png");
    EXPECT_EQ(style["source"], "hero.json");
    ASSERT_EQ(style["rects"].size(), 4u);
    // nlohmann's default json sorts object keys, which would put "a 3.aseprite" first. Tags refer
    // to frames by position, so the file's order has to survive the import.
    EXPECT_EQ(style["rects"][0], rect(0, 0, 16, 16)) << "the file's order, not byte order";
    EXPECT_EQ(style["rects"][1], rect(16, 0, 16, 16));

    // The trimmed frame sits at its offset in the whole 16 x 16 frame.
    EXPECT_TRUE(frameOf(style, {64, 16}, 2) == (FrameRect{{32, 0, 8, 6}, {4, 5}, {16, 16}, false}));

    const json& poses = style["poses"];
    // A tag without a repeat count loops, and its durations are picked from the frames it spans: 0
    // and 1 give 100 and 250.
    EXPECT_EQ(poses["walk"], json::parse(R"({"frames": [0, 1], "durations": [100, 250],
                                             "loop": true, "direction": "forward"})"));
    // The tag's repeat is the string "2" in the file and becomes the number 2 here, and having a
    // count turns loop off.
    EXPECT_EQ(poses["jump"], json::parse(R"({"frames": [1, 2, 3], "durations": [250, 50, 75],
        "loop": false, "repeat": 2, "direction": "pingpong"})"));
    EXPECT_EQ(poses["walk 2"]["frames"], json::array({3})) << "a repeated tag name is numbered";

    const json array = importDescription("a.json", "a.png", scAsepriteArray);
    // With no tags, all frames go into a single pose named "all", which has no direction member.
    EXPECT_EQ(array["poses"], json::parse(R"({"all": {"frames": [0, 1], "durations": [100, 250],
                                                       "loop": true}})"));

    // It plays: the "jump" tag walks 1 2 3 2 1 2 3 2 1 and stops, each for its duration.
    Animation animation(json::object());
    animation.setImportedStyles({{"hero", style}});
    animation.restoreSelection(0, 0, "hero", "jump");
    ASSERT_EQ(animation.unplayableNote(), "");
    std::vector<int> cells;
    // Two ping-pong rounds add up to 1100 ms: cell 1 shows three times for 250, cell 2 four times
    // for 50 and cell 3 twice for 75. The 200 steps of 10 ms leave room for that and still end the
    // loop if the animation never pauses.
    for (int step = 0; step < 200 && !animation.isPaused(); ++step)
    {
        // The frames start at x = 16, 32 and 48, so dividing by 16 gives the frame's number, also
        // for the trimmed one, which is only 8 pixels wide.
        const int cell = animation.currentCell({64, 16}).left / 16;
        // A frame stays up for several steps, so only changes are recorded.
        if (cells.empty() || cells.back() != cell)
            cells.push_back(cell);
        animation.update(sf::milliseconds(10));
    }
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 3, 2, 1, 2, 3, 2, 1}));
}

TEST(SheetImport, TexturePackerFramesGroupByStemOrFollowTheirAnimations)
{
    const char* const hash = R"({
      "frames": {
        "walk_10.png": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}},
        "walk_2.png": {"frame": {"x": 8, "y": 0, "w": 8, "h": 8}},
        "idle.png": {"frame": {"x": 16, "y": 0, "w": 12, "h": 4}, "rotated": true,
                     "trimmed": true, "spriteSourceSize": {"x": 2, "y": 1, "w": 12, "h": 4},
                     "sourceSize": {"w": 16, "h": 8}},
        "walk-1.png": {"frame": {"x": 0, "y": 8, "w": 8, "h": 8}}
      },
      "meta": {"app": "https://www.codeandweb.com/texturepacker", "image": "pack.png",
               "size": {"w": 32, "h": 32}}
    })";
    const json style = importDescription("pack.json", "pack.png", hash);
    ASSERT_FALSE(style.contains("importProblem")) << style.dump();
    // The name without its number is the pose, whether an underscore or a hyphen comes before the
    // number. Frames are ordered by that number, not by text or position: walk-1 is frame 3,
    // walk_2 is frame 1 and walk_10 is frame 0, hence 3, 1, 0.
    EXPECT_EQ(style["poses"], json::parse(R"({"walk": {"frames": [3, 1, 0], "loop": true},
                                              "idle": {"frames": [2], "loop": true}})"));
    // Rotated: 12 x 4 upright, lying 4 x 12 in the sheet.
    EXPECT_TRUE(frameOf(style, {32, 32}, 2) == (FrameRect{{16, 0, 4, 12}, {2, 1}, {16, 8}, true}));

    const char* const animations = R"({
      "frames": [
        {"filename": "a", "frame": {"x": 0, "y": 0, "w": 8, "h": 8}},
        {"filename": "b", "frame": {"x": 8, "y": 0, "w": 8, "h": 8}}
      ],
      "animations": {"blink": ["b", "a", "b"]},
      "meta": {}
    })";
    // When the file lists animations, they are taken as written: b is frame 1 and a is frame 0,
    // and a frame may appear twice.
    EXPECT_EQ(importDescription("p.json", "p.png", animations)["poses"],
              json::parse(R"({"blink": {"frames": [1, 0, 1], "loop": true}})"));
}

// Each row holds one misfit and the exact message for it, which starts with the file's name and,
// past the parsing stage, gives the path to the offending member.
TEST(SheetImport, EveryMisfitNamesTheFileAndTheMember)
{
    struct Case
    {
        std::string text;
        std::string problem;
    };
    const std::string frame = R"({"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "duration": 10})";
    // Left without its closing brace so that a row can add frameTags before closing both meta and
    // the document.
    const std::string aseMeta = R"("meta": {"app": "Aseprite")";
    // The nesting limit ignores brackets inside a string: the row after the 100,000 brackets gets
    // a type error instead. Naming Aseprite as the app makes a duration compulsory, while a
    // duration of 0 is refused without it too. A tag's end is bounded on both sides: with one
    // frame, 1 is past the last frame 0, and with from at 1 the smallest allowed end is 1.
    const Case cases[] = {
        {"{\"frames\": ", "s.json: parse error at line 1, column 12: syntax error while parsing "
                          "value - unexpected end of input; expected '[', '{', or a literal"},
        {"[]", "s.json: must be an object, is an array"},
        {std::string(100000, '['), "s.json: nests deeper than 64 levels"},
        {R"({"frames": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})",
         "s.json: 'frames' must be an object or an array, is a string"},
        {R"({"meta": {}})", "s.json: 'frames' is missing"},
        {R"({"frames": 3})", "s.json: 'frames' must be an object or an array, is a number"},
        {R"({"frames": []})", "s.json: 'frames' holds no frames"},
        {R"({"frames": [3]})", "s.json: 'frames[0]' must be an object, is a number"},
        {R"({"frames": [{"frame": {"x": 0, "y": 0, "w": "8", "h": 8}}]})",
         "s.json: 'frames[0].frame.w' must be a number, is a string"},
        {R"({"frames": {"a.png": {"frame": {"x": -1, "y": 0, "w": 8, "h": 8}}}})",
         "s.json: 'frames[\"a.png\"].frame.x' must be at least 0, is -1"},
        {R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8}}]})",
         "s.json: 'frames[0].frame.h' is missing"},
        {R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "rotated": "yes"}]})",
         "s.json: 'frames[0].rotated' must be a boolean, is a string"},
        {R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "trimmed": true}]})",
         "s.json: 'frames[0].spriteSourceSize' is missing"},
        {R"({"frames": [{"filename": 3, "frame": {"x": 0, "y": 0, "w": 8, "h": 8}}]})",
         "s.json: 'frames[0].filename' must be a string, is a number"},
        {R"({"frames": [{"frame": {"x": 30, "y": 0, "w": 8, "h": 8}}],
             "meta": {"size": {"w": 32, "h": 32}}})",
         "s.json: 'frames[0].frame' lies outside meta.size (32 x 32)"},
        {R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}], "meta": {"image": 1}})",
         "s.json: 'meta.image' must be a string, is a number"},
        {R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}], "animations": {"a": ["x"]}})",
         "s.json: 'animations[\"a\"][0]' names no frame: \"x\""},
        {R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "duration": 0}]})",
         "s.json: 'frames[0].duration' must be a positive number, is 0"},
        {R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 8, "h": 8}}], )" + aseMeta + "}}",
         "s.json: 'frames[0].duration' is missing"},
        {R"({"frames": [)" + frame + "], " + aseMeta + R"(, "frameTags": {}}})",
         "s.json: 'meta.frameTags' must be an array, is an object"},
        {R"({"frames": [)" + frame + "], " + aseMeta + R"(, "frameTags": [{"from": 0, "to": 0}]}})",
         "s.json: 'meta.frameTags[0].name' is missing"},
        {R"({"frames": [)" + frame + "], " + aseMeta +
             R"(, "frameTags": [{"name": "a", "from": 0, "to": 1}]}})",
         "s.json: 'meta.frameTags[0].to' is past the last frame (0)"},
        {R"({"frames": [)" + frame + "," + frame + "], " + aseMeta +
             R"(, "frameTags": [{"name": "a", "from": 1, "to": 0}]}})",
         "s.json: 'meta.frameTags[0].to' must be at least 1, is 0"},
        {R"({"frames": [)" + frame + "], " + aseMeta +
             R"(, "frameTags": [{"name": "a", "from": 0, "to": 0, "direction": "up"}]}})",
         "s.json: 'meta.frameTags[0].direction' is not a direction: \"up\""},
        {R"({"frames": [)" + frame + "], " + aseMeta +
             R"(, "frameTags": [{"name": "a", "from": 0, "to": 0, "repeat": 2}]}})",
         "s.json: 'meta.frameTags[0].repeat' must be a string, is a number"},
        {R"({"frames": [)" + frame + "], " + aseMeta +
             R"(, "frameTags": [{"name": "a", "from": 0, "to": 0, "repeat": "two"}]}})",
         "s.json: 'meta.frameTags[0].repeat' must be a count, is \"two\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const json style = importDescription("s.json", "s.png", c.text);
        // The empty default turns an import that wrongly succeeds into a plain mismatch instead of
        // an exception.
        EXPECT_EQ(style.value("importProblem", ""), c.problem);
        EXPECT_EQ(style["image"], "s.png") << "it still claims its sheet";

        // Unplayable, with the line the panel shows.
        Animation animation(json::object());
        animation.setImportedStyles({{"s", style}});
        // The broken style can still be selected. It then reports the import's message unchanged
        // and gives an empty rectangle as its cell.
        animation.restoreSelection(0, 0);
        EXPECT_EQ(animation.unplayableNote(), c.problem);
        EXPECT_EQ(animation.currentCell({64, 64}), sf::IntRect());
    }
}

TEST(SheetImport, DescriptionNamesAndLayoutStylesWinOverImportedOnes)
{
    // Only the last extension is replaced, so a.b.png gives a.b.json; a name without one gives an
    // empty string.
    EXPECT_EQ(descriptionNameOf("hero.png"), "hero.json");
    EXPECT_EQ(descriptionNameOf("a.b.png"), "a.b.json");
    EXPECT_EQ(descriptionNameOf("noextension"), "");

    Animation animation(json::parse(R"({"hero": {"cols": 1, "rows": 1, "poses": {
        "mine": {"frames": [0], "loop": true}}}})"));
    // Here "hero" clashes with the layout's own style and "zed" doesn't. The list below holds hero
    // once, and its first pose, "mine", proves that the layout's version was kept.
    animation.setImportedStyles(
        {{"hero", importDescription("hero.json", "hero.png", scAsepriteHash)},
         {"zed", importDescription("zed.json", "zed.png", scAsepriteArray)}});
    EXPECT_EQ(animation.styles(), (std::vector<std::string>{"hero", "zed"}));
    animation.restoreSelection(0, 0);
    EXPECT_EQ(animation.poseName(), "mine");
    // Opening a sheet also selects the style that claims it, which the next line relies on.
    EXPECT_TRUE(animation.sheetOpened("zed.png")) << "an imported style claims its own sheet";
    EXPECT_EQ(animation.styleName(), "zed");
    // Imported styles are kept apart from the layout document, which still holds just its own
    // hero.
    EXPECT_EQ(animation.getLayouts().size(), 1u) << "the layout document stays the file's";
}

// A style can become a grid only if every frame is a whole, upright cell of one size that divides
// the sheet. Poses and durations carry over, and a null result means that no grid fits.
TEST(SheetImport, FramesOnOneGridCopyToAGridStyle)
{
    const json array = importDescription("a.json", "a.png", scAsepriteArray);
    // On a 32 x 32 sheet the two 16 x 16 frames are cells 0 and 1 of a 2 x 2 grid.
    EXPECT_EQ(gridStyleOf(array, {32, 32}), json::parse(R"({"cols": 2, "rows": 2, "poses": {
        "all": {"frames": [0, 1], "durations": [100, 250], "loop": true}}})"));

    const json tagged = importDescription("hero.json", "hero.png", scAsepriteHash);
    EXPECT_TRUE(gridStyleOf(tagged, {64, 16}).is_null()) << "a trimmed frame is no cell";
    EXPECT_TRUE(gridStyleOf(array, {40, 16}).is_null()) << "16 does not divide 40";
    // The frame is square and on the grid, so only its rotation rules it out.
    const json rotated = importDescription(
        "r.json", "r.png",
        R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 16, "h": 16}, "rotated": true}]})");
    EXPECT_TRUE(gridStyleOf(rotated, {32, 32}).is_null());
    // A failed import, here text whose top level is an array, also gives null rather than an empty
    // grid.
    EXPECT_TRUE(gridStyleOf(importDescription("b.json", "b.png", "[]"), {32, 32}).is_null());
}
