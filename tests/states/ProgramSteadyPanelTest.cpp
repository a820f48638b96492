// A panel that holds still, in the real program: a state change under the pointer (a timed pose
// picked, the editor's first edit and the note it brings) moves none of the rows below it, and
// with the layout editor open (the panel scrolls) every row's label shows whole.
#include "support/CellSampling.hpp"
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programSteadyPanelTest
{
namespace
{

const Milliseconds scWait(10000);
// Over the canvas, away from every widget: no hover colour shows while capturing.
const sf::Vector2i scRestingPlace(700, 650);
// The panel's visible width ends here while the vertical scroll bar shows (right of it the
// scroll bar's track).
const int scClipRight = 1250;

/// The panel's rows between `top` and `bottom`, across its width.
sf::IntRect rows(int top, int bottom)
{
    return {975, top, scClipRight - 975, bottom - top};
}

/// True when the same pixels of `region` show the panel's background (the colour at its top
/// left) in both: what stands where is the same, whatever its colour.
bool sameShapes(const sf::Image& a, const sf::Image& b, const sf::IntRect& region)
{
    const auto uncovered = [&](const sf::Image& image, int x, int y)
    {
        return image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) ==
               image.getPixel(static_cast<unsigned>(region.left),
                              static_cast<unsigned>(region.top));
    };
    for (int y = region.top; y < region.top + region.height; ++y)
        for (int x = region.left; x < region.left + region.width; ++x)
            if (uncovered(a, x, y) != uncovered(b, x, y))
                return false;
    return true;
}

/// How many pixels of text (white, or greyed) show in `region`: brighter than every panel
/// colour that is not text.
int textPixels(const sf::Image& image, const sf::IntRect& region)
{
    int count = 0;
    for (int y = region.top; y < region.top + region.height; ++y)
        for (int x = region.left; x < region.left + region.width; ++x)
        {
            const sf::Color c = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            count += (c.r > 100 && c.g > 100 && c.b > 100 && c.r + c.g + c.b > 330) ? 1 : 0;
        }
    return count;
}

int amberPixels(const sf::Image& image, const sf::IntRect& region)
{
    int count = 0;
    for (int y = region.top; y < region.top + region.height; ++y)
        for (int x = region.left; x < region.left + region.width; ++x)
            count += colorNear(image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)),
                               sf::Color(255, 184, 64), 50)
                         ? 1
                         : 0;
    return count;
}

sf::Image restingCapture(const ProgramRun& run)
{
    run.moveMouse(scRestingPlace.x, scRestingPlace.y);
    run.settle(3);
    return run.capture();
}

/// The labels on the rows at `ys` end inside the panel's visible width: each row shows text
/// left of the edge and none in the last columns before it, where a cut label would reach.
void expectWholeLabels(const sf::Image& image, const std::vector<std::pair<const char*, int>>& ys)
{
    for (const auto& [label, y] : ys)
    {
        EXPECT_GT(textPixels(image, {1150, y - 7, scClipRight - 4 - 1150, 14}), 10)
            << label << " shows";
        EXPECT_EQ(textPixels(image, {scClipRight - 4, y - 7, 4, 14}), 0)
            << label << " reaches the panel's edge: cut";
    }
}

TEST(ProgramSteadyPanel, StateChangesUnderThePointerMoveNoRowAndLabelsShowWhole)
{
    ProgramRun run;
    writeCellStrip(run, "sheets/strip.png", "rgby");
    run.writeFile("data/layouts.json", R"({"Keep": {"cols": 4, "rows": 1, "poses": {
        "empty": {"frames": [], "loop": true},
        "plain": {"frames": [0, 1], "loop": true},
        "timed": {"frames": [2, 3], "loop": true, "duration": 200}}}})");
    run.writeFile("json/config.json", defaultSettings({{"filePath", "sheets"},
                                                       {"selectedStyleName", "Keep"},
                                                       {"selectedPoseName", "plain"},
                                                       {"selectedFileName", "strip.png"}})
                                          .dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - strip.png", scWait)) << run.title();

    // A timed pose picked: its Playback Speed row turns on where it stood greyed.
    const sf::Image untimed = restingCapture(run);
    const sf::Vector2i pose = panelPoint("Pose");
    run.click(pose.x, pose.y);
    run.click(pose.x, pose.y + scComboListOffset + 2 * scPanelRowHeight);
    const sf::Image timed = restingCapture(run);
    run.saveCapture(run.path("timed.png"));
    const int speedY = panelPoint("Frame Speed").y;
    EXPECT_FALSE(sameRegion(untimed, timed, rows(speedY + 16, speedY + 36)))
        << "the Playback Speed row turns on";
    EXPECT_TRUE(sameRegion(untimed, timed, rows(speedY - 12, speedY + 12))) << "Frame Speed";
    const int editY = panelPoint("Edit Layout").y;
    EXPECT_TRUE(sameRegion(untimed, timed, rows(editY - 10, editY + 10))) << "Edit Layout";
    // (The export row names the pose: it changes.)
    EXPECT_TRUE(sameRegion(untimed, timed, rows(panelPoint("Files Path").y - 40, 700)))
        << "the Files section";

    // Escape closes the Pose list as its Cancel: the list goes, the pose stays.
    run.click(pose.x, pose.y);
    run.pressKey("Escape");
    const sf::Image escaped = restingCapture(run);
    EXPECT_TRUE(sameRegion(timed, escaped, rows(speedY - 12, editY + 10))) << "the list closed";
    EXPECT_TRUE(sameRegion(timed, escaped, rows(pose.y - 10, pose.y + 10))) << "the pose stays";

    // A layout file saved with a mistake says so where the frame slider stood (the layouts in
    // use stay); nothing below moves, and the slider is back once the file reads again.
    const sf::IntRect slider(1070, pose.y + 16, 180, 36);
    const std::string layouts = run.readFile("data/layouts.json").value_or("");
    run.writeFile("data/layouts.json", R"({"Keep": {"cols": 4,)");
    sf::Image broken;
    EXPECT_TRUE(waitFor(
        [&]
        {
            broken = restingCapture(run);
            return textPixels(broken, slider) > textPixels(escaped, slider) + 40;
        },
        scWait))
        << "the file's note";
    EXPECT_TRUE(sameRegion(escaped, broken, rows(speedY - 12, editY + 10)))
        << "Frame Speed, Playback Speed and Edit Layout";
    run.writeFile("data/layouts.json", layouts);
    EXPECT_TRUE(waitFor([&] { return textPixels(restingCapture(run), slider) < 40; }, scWait))
        << "the note goes with the mistake";

    // A pose that cannot play says why where its frame slider stood; nothing below moves.
    run.click(pose.x, pose.y);
    run.click(pose.x, pose.y + scComboListOffset);
    const sf::Image empty = restingCapture(run);
    run.saveCapture(run.path("empty.png"));
    EXPECT_GT(textPixels(empty, slider), textPixels(untimed, slider) + 40)
        << "\"This pose has no frames.\" in place of the slider's frame number";
    EXPECT_TRUE(sameRegion(untimed, empty, rows(speedY - 12, editY + 10)))
        << "Frame Speed, Playback Speed and Edit Layout";
    EXPECT_TRUE(sameRegion(untimed, empty, rows(panelPoint("Files Path").y - 40, 700)))
        << "the Files section";
    run.click(pose.x, pose.y);
    run.click(pose.x, pose.y + scComboListOffset + 2 * scPanelRowHeight);

    // Paused, so that the editor's marks note keeps naming one entry; playing, it follows the
    // frame shown. The editor open (the panel scrolls), scrolled to its end: the labels of the
    // editor's last rows and of the Files section are whole with the scroll bar taking its width.
    run.click(panelPoint("Pause").x, panelPoint("Pause").y);
    run.click(panelPoint("Edit Layout").x, editY);
    run.scroll(1100, 500, -15);
    const sf::Image end = restingCapture(run);
    expectWholeLabels(end, {{"Direction", 226},
                            {"Times", 252},
                            {"Box Name", 334},
                            {"Files Path", 596},
                            {"Filter", 656}});

    // Two notches back up, the grid's rows show above the Pivot and Box tools. The first edit,
    // Cols + with the pointer resting on it, cuts the sheet unevenly: "Unsaved changes." and a
    // warning come.
    run.scroll(1100, 500, 2);
    const sf::Vector2i colsPlus(1182, 84);
    run.moveMouse(colsPlus.x, colsPlus.y);
    run.settle(3);
    const sf::Image before = run.capture();
    run.saveCapture(run.path("before.png"));
    run.click(colsPlus.x, colsPlus.y);
    run.settle(3);
    const sf::Image after = run.capture();
    run.saveCapture(run.path("after.png"));
    EXPECT_GT(amberPixels(after, rows(122, 144)), 20) << "the grid's warning";
    EXPECT_FALSE(sameRegion(before, after, rows(582, 600))) << "Unsaved changes.";
    // The grid's rows turn amber: they keep their shapes.
    EXPECT_TRUE(sameShapes(before, after, rows(71, 121))) << "Cols (under the pointer) or Rows";
    const std::vector<std::pair<const char*, sf::IntRect>> steady = {
        {"Use for sheets like this, Sheets, New Pose", rows(148, 220)},
        {"timing, Direction, Loop", rows(323, 423)},
        {"the Pivot and Box tools", rows(430, 570)},
        {"Export GIF", rows(676, 700)},
    };
    for (const auto& [what, region] : steady)
        EXPECT_TRUE(sameRegion(before, after, region)) << what << " moved";

    // Every label whole at the panel's top too.
    run.scroll(1100, 300, 15);
    const sf::Image top = restingCapture(run);
    run.saveCapture(run.path("top.png"));
    expectWholeLabels(top, {{"Zoom Level", panelPoint("Zoom Level:low").y},
                            {"Background", panelPoint("Background:red").y},
                            {"Checkerboard, Fit Zoom, Align", panelPoint("Checkerboard").y},
                            {"Flip H, Flip V, Pixel Grid", panelPoint("Flip H").y},
                            {"All Poses, Sheet, Boxes", panelPoint("All Poses").y},
                            {"Sheet Style", panelPoint("Sheet Style").y},
                            {"Pose", panelPoint("Pose").y},
                            {"Frame Speed", speedY},
                            {"Playback Speed %", speedY + 26}});
}

} // namespace
} // namespace quelvo::test::programSteadyPanelTest
