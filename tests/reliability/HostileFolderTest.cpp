// The sheet folder and its path as a user can make them hostile through the panel: a folder of a
// hundred thousand names, and a path typed in non-ASCII text up to the field's last byte.
#include "reliability/ReliabilitySupport.hpp"
#include "support/PanelMap.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::hostileFolderTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

// Panel places (window coordinates) with the default style.
const sf::Vector2i scPathField = panelPoint("Files Path");
const sf::Vector2i scSearchButton = panelPoint("Search Files");
const sf::Vector2i scFilterField = panelPoint("Filter##Files Filter");
const sf::Vector2i scFirstListItem(1075, panelPoint("##Files List:first").y);

void click(const ProgramRun& run, sf::Vector2i at)
{
    run.click(at.x, at.y);
}

std::string repeat(const std::string& text, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

TEST(HostileFolder, HundredThousandNamesAreListedFilteredAndOpened)
{
    ProgramRun run;
    const fs::path folder = run.path("many");
    fs::create_directories(folder);
    for (int i = 0; i < 100000; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "s%06d.png", i);
        const int fd = ::open((folder / name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    run.copyFile(run.path("textures/examples/effects_fire.png"), "many/zz_real.png");
    json settings = quickStartSettings();
    settings["filePath"] = "many";
    settings["filterText"] = "zz_real";
    run.writeFile("json/config.json", settings.dump());

    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - zz_real.png")) << run.title();

    // The whole list, then its first name.
    click(run, scFilterField);
    run.pressKey("ctrl+a");
    run.pressKey("BackSpace");
    click(run, scFirstListItem);
    EXPECT_TRUE(run.waitForTitle("Murvane - s000000.png")) << run.title();

    // Narrowed to ten names by typing; listed again from the folder.
    click(run, scFilterField);
    run.typeText("s09999");
    click(run, scSearchButton);
    click(run, scFirstListItem);
    EXPECT_TRUE(run.waitForTitle("Murvane - s099990.png")) << run.title();
    EXPECT_TRUE(run.redraws());

    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit().exitedWith(0)) << run.standardError();
    const std::optional<json> saved = parsedJson(run.readFile("json/config.json"));
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["filterText"], "s09999");
    EXPECT_EQ((*saved)["filePath"], "many");
}

TEST(HostileFolder, NonAsciiPathTypedToTheFieldsLastByteFailsToMountGracefully)
{
    ProgramRun run;
    json settings = quickStartSettings();
    settings["filePath"] = repeat("é", 120);
    run.writeFile("json/config.json", settings.dump());
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane"));

    // 240 bytes plus 2-byte letters: the field holds 254 bytes, then takes no more.
    click(run, scPathField);
    run.pressKey("End");
    run.typeText("üüüüüüüüü");
    click(run, scSearchButton);
    EXPECT_TRUE(run.redraws());
    EXPECT_EQ(run.title(), "Murvane");

    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit().exitedWith(0)) << run.standardError();
    const std::optional<json> saved = parsedJson(run.readFile("json/config.json"));
    ASSERT_TRUE(saved) << "the settings are written, as valid JSON";
    EXPECT_EQ((*saved)["filePath"], repeat("é", 120) + repeat("ü", 7));
}

} // namespace
} // namespace quelvo::test::hostileFolderTest
