// Settings files the user broke by hand are kept, not reset: the program starts on defaults, says
// where the original went, and its next exit writes a file it can read again.
#include "support/ProgramHarness.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programSettingsRescueTest
{
namespace
{

namespace fs = std::filesystem;

struct BrokenFile
{
    const char* name;
    std::string bytes; // with `folder`, a file inside the folder of the settings file's name
    bool folder;
    const char* reason; // how the line on standard error says why
};

void PrintTo(const BrokenFile& file, std::ostream* out)
{
    *out << file.name;
}

// The copies of `file` (relative to the run's tree) kept aside in its folder.
std::vector<fs::path> keptCopiesOf(const ProgramRun& run, const std::string& file)
{
    std::vector<fs::path> kept;
    const fs::path original = run.path(file);
    for (const auto& entry : fs::directory_iterator(original.parent_path()))
        if (entry.path().filename().string().rfind(original.filename().string() + ".unreadable-",
                                                   0) == 0)
            kept.push_back(entry.path());
    return kept;
}

// Pixels of the disabled-text grey in the panel between its title bar and where the View header
// stands on a clean start: the note lines, pushed above everything else.
int noteTextPixels(const sf::Image& shot)
{
    int count = 0;
    for (unsigned int y = 32; y < 60; ++y)
        for (unsigned int x = 975; x < 1265; ++x)
            if (colorNear(shot.getPixel(x, y), sf::Color(128, 128, 128), 24))
                ++count;
    return count;
}

class ProgramSettingsRescue : public testing::TestWithParam<BrokenFile>
{
};

TEST_P(ProgramSettingsRescue, BrokenSettingsAreKeptAsideAndTheNextExitWritesReadableOnes)
{
    const BrokenFile& broken = GetParam();
    ProgramRun run;
    const std::vector<std::string> files = {"json/config.json", "json/imgui.json"};
    for (const std::string& file : files)
    {
        if (broken.folder)
            run.writeFile(file + "/mine.txt", broken.bytes);
        else
            run.writeFile(file, broken.bytes);
    }
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    // On defaults the logos play; a click skips them.
    run.click(200, 200);
    ASSERT_TRUE(run.waitForTitle("Murvane - character_adventurer.png", Milliseconds(60000)))
        << run.title() << '\n'
        << run.standardError();
    ASSERT_TRUE(run.redraws());
    const sf::Image shot = run.capture();

    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        const std::vector<fs::path> kept = keptCopiesOf(run, file);
        ASSERT_EQ(kept.size(), 1u);
        const std::string keptName = "json/" + kept[0].filename().string();
        if (broken.folder)
            EXPECT_EQ(run.readFile(keptName + "/mine.txt"), broken.bytes);
        else
            EXPECT_EQ(run.readFile(keptName), broken.bytes);
        const std::string line = file + " could not be read (" + broken.reason;
        const std::string error = run.standardError();
        const std::size_t at = error.find(line);
        ASSERT_NE(at, std::string::npos) << error;
        const std::string whole = error.substr(at, error.find('\n', at) - at);
        EXPECT_NE(whole.find("; started on defaults, the original is kept as " + keptName),
                  std::string::npos)
            << whole;
    }
    EXPECT_GT(noteTextPixels(shot), 50) << "no note at the top of the panel";

    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0)) << run.standardOutput();
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        const std::optional<std::string> written = run.readFile(file);
        ASSERT_TRUE(written);
        EXPECT_TRUE(nlohmann::json::parse(*written, nullptr, false).is_object()) << *written;
        EXPECT_EQ(keptCopiesOf(run, file).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProgramSettingsRescue,
    testing::Values(BrokenFile{"TrailingComma",
                               "{\"skipLogos\": true, \"zoomLevel\": 6, \"filePath\": \"sheets\",}",
                               false, "line 1, column 58: syntax error"},
                    BrokenFile{"BinaryGarbage",
                               std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff", 17), false,
                               "line 1, column 1: syntax error"},
                    BrokenFile{"Empty", "", false, "it is empty)"},
                    BrokenFile{"Folder", "a note of mine", true, "it is a folder)"}),
    [](const testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// A missing file is the quiet first start: nothing kept aside, nothing said.
TEST(ProgramSettingsRescueFirstStart, MissingFilesSayNothing)
{
    ProgramRun run;
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    run.click(200, 200);
    ASSERT_TRUE(run.waitForTitle("Murvane - character_adventurer.png", Milliseconds(60000)));
    ASSERT_TRUE(run.redraws());
    // The View header's anti-aliased edges have a few such pixels; a note line has hundreds.
    EXPECT_LT(noteTextPixels(run.capture()), 30);
    ASSERT_TRUE(run.requestClose());
    EXPECT_TRUE(run.waitForExit(Milliseconds(30000)).exitedWith(0));
    EXPECT_EQ(run.standardError().find("could not be read"), std::string::npos)
        << run.standardError();
    EXPECT_TRUE(keptCopiesOf(run, "json/config.json").empty());
    EXPECT_TRUE(run.readFile("json/config.json"));
}

} // namespace
} // namespace quelvo::test::programSettingsRescueTest
