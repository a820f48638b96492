#include "animator/view/SheetOverview.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace quelvo;

namespace
{

// A 64 x 16 sheet cut into four 16 x 16 cells.
std::vector<sf::IntRect> strip()
{
    return {{0, 0, 16, 16}, {16, 0, 16, 16}, {32, 0, 16, 16}, {48, 0, 16, 16}};
}

} // namespace

TEST(SheetOverview, ClicksFindTheCellUnderThemAtEveryZoomAndScroll)
{
    SheetOverview overview;
    overview.show({64, 16}, strip(), {});
    // The largest whole zoom that fits 960 x 720: 15, the sheet 960 x 240 from y 240.
    ASSERT_EQ(overview.zoom(), 15);
    struct Case
    {
        sf::Vector2i point;
        int cell;
    };
    const Case fitting[] = {
        {{0, 240}, 0},    {{239, 479}, 0},  {{240, 300}, 1},
        {{600, 360}, 2},  {{700, 239}, -1}, // above the sheet
        {{700, 480}, -1},                   // below it
        {{850, 100}, -1},                   // the frame box is not the sheet
    };
    for (const Case& c : fitting)
        EXPECT_EQ(overview.cellAt(c.point), c.cell) << c.point.x << ',' << c.point.y;

    // Zoomed out one step (14: 896 x 224, centred at (32, 248)), then dragged 100 right.
    const std::uint64_t before = overview.revision();
    overview.zoomByWheel(-1.f);
    EXPECT_EQ(overview.zoom(), 14);
    EXPECT_EQ(overview.cellAt({31, 300}), -1);
    EXPECT_EQ(overview.cellAt({32, 300}), 0);
    overview.dragBy({100, 0});
    EXPECT_EQ(overview.cellAt({131, 300}), -1);
    EXPECT_EQ(overview.cellAt({132 + 14 * 16, 300}), 1);
    EXPECT_GT(overview.revision(), before) << "every change is a new picture";

    // Another sheet starts again at its fitting zoom, unscrolled.
    overview.show({960, 720}, {{0, 0, 960, 720}}, {0});
    EXPECT_EQ(overview.zoom(), 1);
    EXPECT_EQ(overview.cellAt({5, 5}), 0);
    const std::uint64_t same = overview.revision();
    overview.show({960, 720}, {{0, 0, 960, 720}}, {0});
    EXPECT_EQ(overview.revision(), same) << "the same picture is no change";
}
