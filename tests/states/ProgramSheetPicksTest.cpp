// Sheets picked quickly one after another, refused files among them, and a window closed while a
// large sheet decodes: the last pick is what shows, and closing does not wait for decodes.
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programSheetPicksTest
{
namespace
{

namespace fs = std::filesystem;

const sf::Color scFirst(200, 40, 40);
const sf::Color scBig(40, 200, 40);
const sf::Color scSmall(40, 40, 200);
// In the list, by name: the first opens at start.
const std::vector<std::string> scNames = {"1_first.png", "2_big.png", "3_refused.png",
                                          "4_small.png"};
constexpr int scBigRow = 1;
constexpr int scRefusedRow = 2;
constexpr int scSmallRow = 3;

void writeSheet(const ProgramRun& run, const std::string& name, unsigned int side, sf::Color color)
{
    sf::Image image;
    image.create(side, side, color);
    // A little texture, so that decoding is real work and not one long run of a colour.
    for (unsigned int y = 0; y < side; y += 7)
        for (unsigned int x = y % 5; x < side; x += 11)
            image.setPixel(x, y, sf::Color(color.r, color.g, color.b, 250));
    if (!image.saveToFile(run.path("sheets/" + name).string()))
        throw std::runtime_error("test: cannot write " + name);
}

// A folder of the four sheets, the program started on it with the first shown.
void startOnSheets(ProgramRun& run)
{
    fs::create_directories(run.path("sheets"));
    writeSheet(run, scNames[0], 64, scFirst);
    writeSheet(run, scNames[1], 4096, scBig);
    run.writeFile("sheets/" + scNames[2], "not an image, though its name says so");
    writeSheet(run, scNames[3], 64, scSmall);
    run.writeFile("json/config.json", R"({"skipLogos": true, "filePath": "sheets"})");
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - " + scNames[0])) << run.title();
}

// Whether the "Loading ..." note shows above the list, where the first row stands without it:
// its grey text, which the list's own rows never have.
bool loadingNoteShown(const sf::Image& shot)
{
    const sf::Vector2i first = panelPoint("##Files List:first");
    int grey = 0;
    for (int y = first.y - 9; y <= first.y + 4; ++y)
        for (int x = 978; x < 1150; ++x)
            if (colorNear(shot.getPixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y)),
                          sf::Color(128, 128, 128), 20))
                ++grey;
    return grey > 40;
}

// The note line pushes the list down by one row while a sheet loads.
void clickRow(const ProgramRun& run, int row)
{
    const sf::Vector2i first = panelPoint("##Files List:first");
    const int shift = loadingNoteShown(run.capture()) ? 1 : 0;
    run.click(first.x, first.y + (row + shift) * scPanelRowHeight);
}

// The colour of the sheet the canvas shows, sampled at its centre.
sf::Color canvasColor(const ProgramRun& run)
{
    return run.pixel(480, 360);
}

struct PickSeries
{
    const char* name;
    std::vector<int> rows;
};

void PrintTo(const PickSeries& series, std::ostream* out)
{
    *out << series.name;
}

class ProgramSheetPicks : public testing::TestWithParam<PickSeries>
{
};

TEST_P(ProgramSheetPicks, AQuickSeriesEndsShowingTheLastPick)
{
    ProgramRun run;
    startOnSheets(run);
    const std::vector<int>& rows = GetParam().rows;
    for (const int row : rows)
        clickRow(run, row);
    const int last = rows.back();
    const std::string title = "Murvane - " + scNames[static_cast<std::size_t>(last)];
    // The big sheet's decode, started before, has long ended by then; nothing may replace the
    // last pick when it does.
    ASSERT_TRUE(run.waitForTitle(title, Milliseconds(30000))) << run.title();
    const sf::Color expected = last == scBigRow ? scBig : last == scSmallRow ? scSmall : scFirst;
    EXPECT_TRUE(waitFor([&] { return colorNear(canvasColor(run), expected, 12); },
                        Milliseconds(30000), Milliseconds(100)));
    for (int look = 0; look < 10; ++look)
    {
        run.settle(6);
        EXPECT_EQ(run.title(), title);
        EXPECT_TRUE(colorNear(canvasColor(run), expected, 12));
    }
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
}

// A refused pick shows the image before it under its own name, as one that does not decode does:
// the first sheet's here, since every pick before it was superseded.
INSTANTIATE_TEST_SUITE_P(
    Series, ProgramSheetPicks,
    testing::Values(PickSeries{"BigThenRefused", {scBigRow, scRefusedRow}},
                    PickSeries{"BigRefusedBigRefused",
                               {scBigRow, scRefusedRow, scBigRow, scRefusedRow}},
                    PickSeries{"BigThenSmall", {scBigRow, scBigRow, scSmallRow}},
                    PickSeries{"SmallThenBig", {scSmallRow, scRefusedRow, scBigRow}}),
    [](const testing::TestParamInfo<PickSeries>& info) { return std::string(info.param.name); });

// Closing while a 4096 x 4096 sheet decodes (picked several times, so decodes would pile up if
// they could) ends the program without waiting for them. The bound is generous for a shared
// machine; the time it took is recorded.
TEST(ProgramSheetPicksClose, ClosingDuringALargeDecodeExitsPromptly)
{
    ProgramRun run;
    startOnSheets(run);
    for (int pick = 0; pick < 4; ++pick)
        clickRow(run, pick % 2 == 0 ? scBigRow : scSmallRow);
    clickRow(run, scBigRow);
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.requestClose());
    const ExitStatus status = run.waitForExit(Milliseconds(20000));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - asked)
                          .count();
    RecordProperty("closeMilliseconds", static_cast<int>(took));
    std::cout << "closed in " << took << " ms\n";
    EXPECT_TRUE(status.exitedWith(0)) << status.exitCode << ' ' << run.standardOutput();
}

} // namespace
} // namespace quelvo::test::programSheetPicksTest
