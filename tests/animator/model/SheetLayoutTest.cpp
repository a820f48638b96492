/*
 * Checks the functions that read styles, poses and cells straight from the layout JSON: the order
 * of names, the cutting of a sheet into cells, and what values of other kinds turn into. An absent
 * style, pose, grid or loop member surfaces as out_of_range and text in place of a number as
 * type_error, while a grid or frame list that cannot play is told by unplayableReason.
 */
#include "animator/model/SheetLayout.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using nlohmann::json;
using namespace quelvo;

TEST(SheetLayout, NamesFollowByteOrderNotFileOrder)
{
    const json layouts = json::parse(R"({"walk": {}, "Attack": {}, "attack2": {}, "attack": {}})");
    EXPECT_EQ(keysOf(layouts), (std::vector<std::string>{"Attack", "attack", "attack2", "walk"}));
    EXPECT_THROW(keysOf(json::array({1, 2})), json::type_error);
    EXPECT_THROW(keysOf(json("poses")), json::type_error);
}

TEST(SheetLayout, CellRectangles)
{
    struct Case
    {
        sf::Vector2u sheet;
        sf::Vector2i grid;
        int cell;
        sf::IntRect expected;
    };
    // Cell sizes are rounded down, the column is cell % cols and the row cell / cols: cell 5 of 4
    // x 2 is column 1, row 1, at (32, 32). For -1 these give column -1 and row 0. In the last case
    // INT_MAX * 64 would overflow, and the position stops at INT_MAX instead.
    const Case cases[] = {
        {{128, 64}, {4, 2}, 5, {32, 32, 32, 32}},
        {{128, 64}, {4, 2}, 0, {0, 0, 32, 32}},
        {{99, 99}, {2, 2}, 3, {49, 49, 49, 49}},
        {{100, 50}, {3, 1}, 2, {66, 0, 33, 50}},
        {{128, 64}, {4, 2}, 8, {0, 64, 32, 32}},   // below the grid: outside the sheet
        {{128, 64}, {4, 2}, -1, {-32, 0, 32, 32}}, // truncating division
        {{0, 0}, {4, 2}, 5, {0, 0, 0, 0}},         // no image
        {{64, 64}, {1, 1}, INT_MAX, {0, INT_MAX, 64, 64}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(cellRect(c.sheet, c.grid, c.cell), c.expected);
    }
}

TEST(SheetLayout, NumbersConvertAsIntSettingsDo)
{
    const json layouts = json::parse(R"({
        "real": {"cols": 4.9, "rows": true, "poses": {"p": {"frames": [1.7, false], "loop": 1}}},
        "text": {"cols": "4", "rows": 2, "poses": {"p": {"frames": {"0": 1}, "loop": true}}},
        "bare": {"poses": {"p": {"frames": null}}}
    })");
    // Reals are cut and not rounded, 4.9 to 4, and true counts as 1.
    EXPECT_EQ(gridOf(styleOf(layouts, "real")), sf::Vector2i(4, 1));
    const json& real = poseOf(layouts, "real", "p");
    EXPECT_EQ(cellOf(real, 0), 1);
    EXPECT_EQ(cellOf(real, 1), 0);
    EXPECT_THROW(loopsOf(real), json::type_error) << "loop must be a boolean";

    EXPECT_THROW(gridOf(styleOf(layouts, "text")), json::type_error);
    EXPECT_THROW(cellOf(poseOf(layouts, "text", "p"), 0), json::type_error);
    EXPECT_TRUE(loopsOf(poseOf(layouts, "text", "p")));

    EXPECT_THROW(gridOf(styleOf(layouts, "bare")), json::out_of_range);
    EXPECT_THROW(loopsOf(poseOf(layouts, "bare", "p")), json::out_of_range);
    // A null list has no frames and does not throw, unlike the absent loop above.
    EXPECT_EQ(frameCountOf(poseOf(layouts, "bare", "p")), 0u);
    EXPECT_THROW(poseOf(layouts, "bare", "other"), json::out_of_range);
    EXPECT_THROW(styleOf(layouts, "missing"), json::out_of_range);
}

TEST(SheetLayout, UnplayableLayoutsAreNamed)
{
    struct Case
    {
        const char* style;
        const char* pose;
        bool playable;
    };
    // 0.9 columns are cut to 0 and so cannot play, the same as a plain 0.
    const Case cases[] = {
        {R"({"cols": 4, "rows": 2})", R"({"frames": [0]})", true},
        {R"({"cols": 0, "rows": 2})", R"({"frames": [0]})", false},
        {R"({"cols": 4, "rows": -1})", R"({"frames": [0]})", false},
        {R"({"cols": 0.9, "rows": 2})", R"({"frames": [0]})", false},
        {R"({"cols": 4, "rows": 2})", R"({"frames": []})", false},
        {R"({"cols": 4, "rows": 2})", R"({"frames": null})", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.style) + " " + c.pose);
        EXPECT_EQ(unplayableReason(json::parse(c.style), json::parse(c.pose)).empty(), c.playable);
    }
}
