#include "animator/model/PoseMarks.hpp"
#include "animator/import/SheetImport.hpp"
#include "animator/model/PlayModel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using namespace quelvo;

namespace
{

using Pivots = std::vector<sf::Vector2f>;
using Rects = std::vector<std::optional<sf::IntRect>>;

// The pose "p" of style "S" (a 4 x 1 grid, with the style members `style`
// added) as it plays.
PlayedPose playedPose(const std::string& pose, const std::string& style = "")
{
    const json layouts = json::parse(R"({"S": {"cols": 4, "rows": 1)" + style +
                                     R"(, "poses": {"p": )" + pose + "}}}");
    return *buildPlayModel(layouts).style("S")->pose("p");
}

// The pose `name` of the style a sheet's description makes.
PlayedPose importedPose(const std::string& description, const std::string& name)
{
    json style = sheetImport::importDescription("hero.json", "hero.png", description);
    EXPECT_FALSE(style.contains("importProblem")) << style.dump();
    const PlayModel model = buildPlayModel({{"hero", style}});
    const PlayedPose* pose = model.style("hero")->pose(name);
    EXPECT_NE(pose, nullptr) << name;
    return pose ? *pose : PlayedPose{};
}

} // namespace

TEST(PoseMarks, LayoutPivotsAndBoxesAreReadPerEntry)
{
    struct Case
    {
        const char* pose;
        const char* style;
        Pivots pivots;
        std::vector<PoseBox> boxes;
    };
    const sf::IntRect hit(1, 2, 3, 4);
    const sf::IntRect hand(5, 6, 1, 1);
    const Case cases[] = {
        // Nothing: plays as before, without marks.
        {R"({"frames": [0, 1], "loop": true})", "", {}, {}},
        {R"({"frames": [0, 1], "loop": true, "pivot": [8, 15]})", "", {{8, 15}, {8, 15}}, {}},
        {R"({"frames": [0, 1], "loop": true, "pivots": [[8, 15], [9.5, 14]]})",
         "",
         {{8, 15}, {9.5f, 14}},
         {}},
        // The style's pivot serves a pose without one; a pose's own wins.
        {R"({"frames": [0, 1, 2], "loop": true})",
         R"(, "pivot": [4, 7])",
         {{4, 7}, {4, 7}, {4, 7}},
         {}},
        {R"({"frames": [0], "loop": true, "pivots": [[1, 2]]})",
         R"(, "pivot": [4, 7])",
         {{1, 2}},
         {}},
        {R"({"frames": [0, 1], "loop": true,
             "boxes": {"hit": [[1, 2, 3, 4], null], "hand": [[5, 6, 1, 1], [1, 2, 3, 4]]}})",
         "",
         {},
         {{"hand", Rects{hand, hit}}, {"hit", Rects{hit, std::nullopt}}}},
    };
    for (const Case& c : cases)
    {
        const PlayedPose pose = playedPose(c.pose, c.style);
        EXPECT_TRUE(pose.playable()) << c.pose << ": " << pose.problem;
        EXPECT_EQ(pose.marks.pivots, c.pivots) << c.pose;
        EXPECT_EQ(pose.marks.boxes, c.boxes) << c.pose;
    }
}

TEST(PoseMarks, WrongPivotsAndBoxesMakeThePoseUnplayableNamingTheKey)
{
    struct Case
    {
        const char* pose;
        const char* style;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"frames": [0, 1], "loop": true, "pivot": 3})", "",
         "S/p: 'pivot' must be [x, y], is the number 3"},
        {R"({"frames": [0, 1], "loop": true, "pivot": [1, "a"]})", "",
         "S/p: 'pivot' must be [x, y], is an array"},
        {R"({"frames": [0, 1], "loop": true, "pivots": [[1, 2]]})", "",
         "S/p: 'pivots' must have one entry per frame (2), has 1"},
        {R"({"frames": [0, 1], "loop": true, "pivots": [[1, 2], [3]]})", "",
         "S/p: 'pivots' entry 1 must be [x, y], is an array"},
        {R"({"frames": [0], "loop": true, "pivots": {"a": 1}})", "",
         "S/p: 'pivots' must be an array, is an object"},
        {R"({"frames": [0], "loop": true, "boxes": [[1, 2, 3, 4]]})", "",
         "S/p: 'boxes' must be an object, is an array"},
        {R"({"frames": [0, 1], "loop": true, "boxes": {"hit": [[1, 2, 3, 4]]}})", "",
         "S/p: 'boxes.hit' must have one entry per frame (2), has 1"},
        {R"({"frames": [0], "loop": true, "boxes": {"hit": [[1, 2, 0, 4]]}})", "",
         "S/p: 'boxes.hit' entry 0 must be [x, y, w, h] (whole numbers, w and h at least 1) or "
         "null, is [1,2,0,4]"},
        {R"({"frames": [0], "loop": true, "boxes": {"hit": [[1, 2.5, 3, 4]]}})", "",
         "S/p: 'boxes.hit' entry 0 must be [x, y, w, h]"},
        {R"({"frames": [0], "loop": true, "boxes": {"hit": "x"}})", "",
         "S/p: 'boxes.hit' must be an array, is a string"},
        // A wrong style pivot stops the poses that would use it, naming the style's key.
        {R"({"frames": [0], "loop": true})", R"(, "pivot": "feet")",
         "S: 'pivot' must be [x, y], is a string"},
    };
    for (const Case& c : cases)
    {
        const PlayedPose pose = playedPose(c.pose, c.style);
        EXPECT_FALSE(pose.playable()) << c.pose;
        EXPECT_EQ(pose.problem.rfind(c.problem, 0), 0u)
            << c.pose << "\n  got: " << pose.problem << "\n  want: " << c.problem;
    }
    // A pose with its own pivot does not use the style's, wrong or not.
    EXPECT_TRUE(
        playedPose(R"({"frames": [0], "loop": true, "pivot": [1, 1]})", R"(, "pivot": "feet")")
            .playable());
}

TEST(PoseMarks, AsepriteSlicesBecomeBoxesAndThePivotOfEachTag)
{
    // Three 16 x 16 frames, the second trimmed: slices are in whole-frame
    // pixels whatever the trim. "hit" changes at frame 1 and vanishes at
    // frame 2 (a key of no size); "body" starts at frame 1 and carries the
    // pivot relative to its bounds; "hit" is named twice.
    const std::string description = R"({
      "frames": {
        "a": {"frame": {"x": 0, "y": 0, "w": 16, "h": 16}, "duration": 100},
        "b": {"frame": {"x": 16, "y": 0, "w": 6, "h": 5}, "trimmed": true,
              "spriteSourceSize": {"x": 3, "y": 9, "w": 6, "h": 5}, "sourceSize": {"w": 16, "h": 16},
              "duration": 100},
        "c": {"frame": {"x": 32, "y": 0, "w": 16, "h": 16}, "duration": 100}
      },
      "meta": {"app": "http://www.aseprite.org/", "frameTags": [
          {"name": "all3", "from": 0, "to": 2, "direction": "forward"},
          {"name": "late", "from": 1, "to": 2, "direction": "forward"}],
        "slices": [
          {"name": "hit", "color": "#ff0000ff", "keys": [
            {"frame": 0, "bounds": {"x": 1, "y": 2, "w": 3, "h": 4}},
            {"frame": 1, "bounds": {"x": 5, "y": 6, "w": 7, "h": 8}},
            {"frame": 2, "bounds": {"x": 0, "y": 0, "w": 0, "h": 0}}]},
          {"name": "body", "color": "#00ff00ff", "keys": [
            {"frame": 2, "bounds": {"x": 2, "y": 2, "w": 10, "h": 12}, "pivot": {"x": 5, "y": 12}},
            {"frame": 1, "bounds": {"x": 4, "y": 2, "w": 10, "h": 12}, "pivot": {"x": 4, "y": 11}}]},
          {"name": "hit", "color": "#0000ffff", "keys": [
            {"frame": 0, "bounds": {"x": 9, "y": 9, "w": 1, "h": 1}}]}
        ]}
    })";
    const PlayedPose all = importedPose(description, "all3");
    ASSERT_TRUE(all.playable()) << all.problem;
    // Frame 0 comes before the pivot's first key: that key serves it.
    EXPECT_EQ(all.marks.pivots, (Pivots{{8, 13}, {8, 13}, {7, 14}}));
    const sf::IntRect body1(4, 2, 10, 12), body2(2, 2, 10, 12);
    const std::vector<PoseBox> boxes = {
        {"body", Rects{std::nullopt, body1, body2}},
        {"hit", Rects{sf::IntRect(1, 2, 3, 4), sf::IntRect(5, 6, 7, 8), std::nullopt}},
        {"hit 2", Rects{sf::IntRect(9, 9, 1, 1), sf::IntRect(9, 9, 1, 1), sf::IntRect(9, 9, 1, 1)}},
    };
    EXPECT_EQ(all.marks.boxes, boxes);
    const PlayedPose late = importedPose(description, "late");
    EXPECT_EQ(late.marks.pivots, (Pivots{{8, 13}, {7, 14}}));
    ASSERT_EQ(late.marks.boxes.size(), 3u);
    EXPECT_EQ(late.marks.boxes[0].rects, (Rects{body1, body2}));

    // A slice that does not fit names the member.
    const json broken = sheetImport::importDescription(
        "hero.json", "hero.png",
        R"({"frames": {"a": {"frame": {"x": 0, "y": 0, "w": 16, "h": 16}, "duration": 100}},
            "meta": {"app": "Aseprite", "slices": [{"name": "hit", "keys": [
              {"frame": 0, "bounds": {"x": 1, "y": 2, "w": "3", "h": 4}}]}]}})");
    EXPECT_EQ(broken.value("importProblem", ""),
              "hero.json: 'meta.slices[0].keys[0].bounds.w' must be a number, is a string");
}

TEST(PoseMarks, TexturePackerPivotsAreFractionsOfTheWholeFrame)
{
    // A rotated frame (upright 10 x 20) and a trimmed one inside a 32 x 40
    // frame: the fractions are of the whole, upright frame.
    const std::string description = R"({
      "frames": {
        "run_01.png": {"frame": {"x": 0, "y": 0, "w": 10, "h": 20}, "rotated": true,
                       "pivot": {"x": 0.5, "y": 1}},
        "run_02.png": {"frame": {"x": 20, "y": 0, "w": 8, "h": 8}, "trimmed": true,
                       "spriteSourceSize": {"x": 4, "y": 30, "w": 8, "h": 8},
                       "sourceSize": {"w": 32, "h": 40}, "pivot": {"x": 0.25, "y": 0.75}},
        "idle.png": {"frame": {"x": 40, "y": 0, "w": 8, "h": 6}}
      },
      "meta": {"app": "https://www.codeandweb.com/texturepacker"}
    })";
    EXPECT_EQ(importedPose(description, "run").marks.pivots, (Pivots{{5, 20}, {8, 30}}));
    // A frame without one has TexturePacker's default, its centre.
    EXPECT_EQ(importedPose(description, "idle").marks.pivots, (Pivots{{4, 3}}));
    // Without any pivot the poses have none.
    EXPECT_TRUE(
        importedPose(R"({"frames": {"a.png": {"frame": {"x": 0, "y": 0, "w": 4, "h": 4}}}})", "a")
            .marks.empty());
}

TEST(PoseMarks, AlignToPivotKeepsEveryPivotOnEntryZerosPoint)
{
    // A character drifting right by 3 pixels a frame, and a trimmed-size
    // frame: the pivot lands where entry 0's does when it is centred.
    PoseMarks marks;
    marks.pivots = {{8, 16}, {11, 16}, {2, 5}};
    struct Case
    {
        std::size_t entry;
        sf::Vector2i size;
        float scale;
        sf::Vector2f topLeft;
    };
    const sf::Vector2f centre(100, 50);
    const Case cases[] = {
        {0, {16, 16}, 1, {92, 42}}, {1, {16, 16}, 1, {89, 42}}, {2, {6, 8}, 1, {98, 53}},
        {0, {16, 16}, 4, {68, 18}}, {1, {16, 16}, 4, {56, 18}},
    };
    for (const Case& c : cases)
    {
        const sf::Vector2f topLeft =
            pivotAlignedTopLeft(marks, c.entry, centre, {16, 16}, c.size, c.scale);
        EXPECT_EQ(topLeft, c.topLeft) << "entry " << c.entry << " scale " << c.scale;
        // The pivot itself lands on the same point.
        const sf::Vector2f firstTopLeft(std::floor(centre.x - 8 * c.scale),
                                        std::floor(centre.y - 8 * c.scale));
        EXPECT_EQ(topLeft + marks.pivots[c.entry] * c.scale,
                  firstTopLeft + marks.pivots[0] * c.scale)
            << c.entry;
    }
    // Without pivots a frame is centred as ever.
    EXPECT_EQ(pivotAlignedTopLeft({}, 1, centre, {16, 16}, {6, 8}, 2), sf::Vector2f(94, 42));
}

TEST(PoseMarks, MarksWrittenBackReadTheSame)
{
    const char* poses[] = {
        R"({"frames": [0, 1], "loop": true, "pivot": [8, 15]})",
        R"({"frames": [0, 1], "loop": true, "pivots": [[8, 15], [9.5, 14]],
            "boxes": {"hit": [[1, 2, 3, 4], null]}})",
    };
    for (const char* text : poses)
    {
        const json pose = json::parse(text);
        json written = marksJson(marksOf(json::object(), pose), 2);
        written["frames"] = pose["frames"];
        written["loop"] = true;
        EXPECT_EQ(written, pose);
    }
}
