/*
 * Checks how a press, a drag and a release on frame pixels become edits of a pivot or a box. A
 * pivot is finished by the press itself, while a box keeps its first pixel and its entry from the
 * press, follows the drag and is handed out once by the release. An edit without an entry number
 * applies to every entry.
 */
#include "animator/view/MarkTool.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace quelvo;

TEST(MarkTool, APressSetsThePivotAtOnce)
{
    struct Case
    {
        const char* name;
        MarkToolKind kind;
        bool all;
        // Empty stands for a press off the frame, which gives no edit with either setting of the
        // tool.
        std::optional<sf::Vector2i> pixel;
        std::optional<MarkEdit> edit;
    };
    const std::vector<Case> cases = {
        {"this entry", MarkToolKind::Pivot, false, sf::Vector2i(3, 9),
         MarkEdit{MarkToolKind::Pivot, 2, {3, 9}, {}}},
        {"every entry", MarkToolKind::Pivot, true, sf::Vector2i(3, 9),
         MarkEdit{MarkToolKind::Pivot, std::nullopt, {3, 9}, {}}},
        {"off the frame", MarkToolKind::Pivot, false, std::nullopt, std::nullopt},
        {"no tool", MarkToolKind::Off, false, sf::Vector2i(3, 9), std::nullopt},
        {"a box waits for the release", MarkToolKind::Box, false, sf::Vector2i(3, 9), std::nullopt},
    };
    for (const Case& c : cases)
    {
        MarkTool tool;
        tool.choose(c.kind);
        tool.setAllEntries(c.all);
        EXPECT_EQ(tool.press(c.pixel, 2), c.edit) << c.name;
        if (c.kind == MarkToolKind::Pivot)
        {
            // The press has already handed out the pivot, so the release must not give it a second
            // time.
            EXPECT_EQ(tool.release(), std::nullopt) << c.name;
        }
    }
}

TEST(MarkTool, ADragDrawsTheBoxOfTheEntryPressedOn)
{
    MarkTool tool;
    tool.choose(MarkToolKind::Box);
    EXPECT_EQ(tool.press(sf::Vector2i(6, 5), 1), std::nullopt);
    tool.dragTo({4, 8});
    // Both pixels count: columns 4 to 6 are 3 wide and rows 5 to 8 are 4 high.
    EXPECT_EQ(tool.drawnBox(), sf::IntRect(4, 5, 3, 4));
    tool.dragTo({2, 3});
    // The box is spanned anew from the pressed pixel (6, 5); growing the box before it would have
    // given a height of 6.
    EXPECT_EQ(tool.drawnBox(), sf::IntRect(2, 3, 5, 3)) << "follows the pointer back";
    EXPECT_EQ(tool.release(), (MarkEdit{MarkToolKind::Box, 1, {}, {2, 3, 5, 3}}));
    EXPECT_EQ(tool.drawnBox(), std::nullopt);
    EXPECT_EQ(tool.release(), std::nullopt) << "one release, one box";

    // A click without a drag is a box of its pixel; for every entry when asked.
    tool.setAllEntries(true);
    tool.press(sf::Vector2i(0, 0), 4);
    EXPECT_EQ(tool.release(), (MarkEdit{MarkToolKind::Box, std::nullopt, {}, {0, 0, 1, 1}}));

    // Off the frame nothing starts; another tool drops a box half drawn.
    tool.press(std::nullopt, 0);
    // A drag alone must not begin a box when the press found no pixel.
    tool.dragTo({3, 3});
    EXPECT_EQ(tool.release(), std::nullopt);
    tool.press(sf::Vector2i(1, 1), 0);
    tool.choose(MarkToolKind::Pivot);
    EXPECT_EQ(tool.release(), std::nullopt);
}
