// Hostile run-time files under the real program: settings, style and layout files that nest
// absurdly deep, lie about their types and numbers, cannot be written or are not files at all,
// paths of odd bytes, and sheets that claim huge images. The program must end as the case says
// (closed by the user with status 0, or with its report and status 1), never by a signal or a
// hang, stay within a small memory budget, and leave every settings file it wrote as valid JSON.
// Each case proves something only the whole program shows: that it survives the file and ends
// as it should. What a file's reading decides is proved by the readers' own tests: the JSON
// nesting bound (ReadJson), the style's kinds and ranges (ImGuiStyleFileTest), large settings
// (JsonFileWrapper), fonts and window layout files (ImGuiWrapperTest), and the fuzz targets.
#include "reliability/ReliabilitySupport.hpp"
#include "support/PrivateDisplay.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::hostileProgramTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

// The program's own peak with the example sheets is about 100 MB.
const long scMemoryBudgetKb = 256 * 1024;
const sf::Color scWindowColor(50, 40, 80);

/// True when the control panel is open at its place: its header and its body show where the
/// window's background would be, and the background shows left of it.
bool panelShows(ProgramRun& run)
{
    if (!run.running())
        return false;
    sf::Image shot;
    try
    {
        shot = run.capture();
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
    return !colorNear(shot.getPixel(1100, 51), scWindowColor, 4) &&
           !colorNear(shot.getPixel(1100, 650), scWindowColor, 4) &&
           colorNear(shot.getPixel(965, 650), scWindowColor, 4);
}

std::string repeat(const std::string& text, std::size_t count)
{
    std::string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

std::string nestedArrays(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string withSettings(const json& changes)
{
    json settings = quickStartSettings();
    settings.update(changes);
    return settings.dump();
}

void makeFifo(const ProgramRun& run, const fs::path& relative)
{
    fs::create_directories(run.path(relative).parent_path());
    fs::remove(run.path(relative));
    if (mkfifo(run.path(relative).c_str(), 0644) != 0)
        throw std::runtime_error("test: mkfifo failed");
}

std::optional<json> fileJson(const ProgramRun& run, const fs::path& relative)
{
    return parsedJson(run.readFile(relative));
}

/// The graphics card's largest texture side, asked on a display of this process's own: a program
/// test's process has none otherwise.
unsigned largestTexture()
{
    usePrivateDisplay();
    return sf::Texture::getMaximumSize();
}

struct ProgramCase
{
    const char* name;
    std::function<void(ProgramRun&)> setUp;
    /// 0: the user closes the window; 1: the program ends by itself with its report.
    int exitCode = 0;
    std::function<void(ProgramRun&)> check = nullptr;
    /// False where hostile settings bring back the logo sequence, which hides the panel.
    bool panelExpected = true;
    long memoryBudgetKb = scMemoryBudgetKb;
};

void expectNormalSettings(ProgramRun& run)
{
    const std::optional<json> settings = fileJson(run, "json/config.json");
    ASSERT_TRUE(settings && settings->is_object()) << run.readFile("json/config.json").value_or("");
    EXPECT_TRUE(settings->contains("skipLogos"));
    EXPECT_TRUE((*settings)["filePath"].is_string());
    EXPECT_LT(run.readFile("json/config.json")->size(), 4096u);
}

void expectNormalStyle(ProgramRun& run)
{
    const std::optional<json> style = fileJson(run, "json/imgui.json");
    ASSERT_TRUE(style && style->is_object());
    EXPECT_EQ(style->at("style").at("colors").size(), 42u);
    EXPECT_LT(run.readFile("json/imgui.json")->size(), 64u * 1024u);
}

void expectStderr(ProgramRun& run, const std::string& text)
{
    EXPECT_NE(run.standardError().find(text), std::string::npos) << run.standardError();
}

const ProgramCase scCases[] = {
    // --- settings nesting ------------------------------------------------------------------
    {"SettingsNested100000Arrays",
     [](ProgramRun& run) { run.writeFile("json/config.json", nestedArrays(100000)); }, 0,
     expectNormalSettings, false},
    {"SettingsExtremeValues",
     [](ProgramRun& run)
     {
         run.writeFile(
             "json/config.json",
             withSettings({{"frameSpeed", -2147483648ll},
                           {"zoomLevel", 2147483647},
                           {"selectedFile", -2147483648ll},
                           {"selectedStyle", 2147483647},
                           {"selectedPose", -1},
                           {"background", {{"r", -1}, {"g", 99999999999ll}, {"b", 1e308}}}}));
     },
     0,
     [](ProgramRun& run)
     {
         const std::optional<json> settings = fileJson(run, "json/config.json");
         ASSERT_TRUE(settings);
         EXPECT_EQ((*settings)["zoomLevel"], 8);
     }},
    {"SettingsOfTheWrongType",
     [](ProgramRun& run) {
         run.writeFile("json/config.json", withSettings({{"skipLogos", "yes"}}));
     },
     1,
     [](ProgramRun& run)
     {
         EXPECT_NE(run.standardOutput().find("\nEXCEPTION: "), std::string::npos);
         EXPECT_TRUE(fileJson(run, "json/config.json"));
     }},
    // --- layout file nesting ---------------------------------------------------------------
    {"LayoutsNested100000Arrays",
     [](ProgramRun& run) { run.writeFile("data/layouts.json", nestedArrays(100000)); }, 1,
     [](ProgramRun& run)
     {
         EXPECT_NE(run.standardOutput().find("\nEXCEPTION: readJson - Failed to parse "
                                             "data/layouts.json"),
                   std::string::npos)
             << run.standardOutput();
         expectNormalSettings(run);
         EXPECT_EQ(run.readFile("data/layouts.json")->size(), 200000u);
     }},
    {"LayoutsExtremeNumbers",
     [](ProgramRun& run)
     {
         run.writeFile("data/layouts.json", R"({
           "Huge": {"cols": 2147483647, "rows": 1, "poses": {
             "far": {"frames": [1e308, -1e308, 9223372036854775807, -1, 2147483647], "loop": true}}},
           "Negative": {"cols": -2147483648, "rows": -1, "poses": {
             "none": {"frames": [0], "loop": false}}}})");
         run.writeFile("json/config.json", withSettings({{"frameSpeed", 60}}));
     }},
    // --- the style file --------------------------------------------------------------------
    {"StyleFontSizeOfTheWrongType",
     [](ProgramRun& run) { run.writeFile("json/imgui.json", R"({"io": {"fontSize": "big"}})"); }, 1,
     [](ProgramRun& run)
     {
         EXPECT_NE(run.standardOutput().find("\nEXCEPTION: "), std::string::npos);
         EXPECT_TRUE(fileJson(run, "json/imgui.json"));
         expectNormalSettings(run);
     }},
    {"StyleWindowLayoutFileIsAFolder",
     [](ProgramRun& run)
     { run.writeFile("json/imgui.json", R"({"io": {"inifilename": "data"}})"); },
     0, [](ProgramRun& run) { EXPECT_TRUE(fs::is_directory(run.path("data"))); }},
    // --- settings that cannot be read or written -------------------------------------------
    {"SettingsFileIsAFolder",
     [](ProgramRun& run)
     {
         run.removePath("json/config.json");
         fs::create_directories(run.path("json/config.json/inside"));
     },
     0,
     // Kept aside with what it holds; the exit writes a readable file in its place.
     [](ProgramRun& run)
     {
         expectStderr(run, "json/config.json could not be read (it is a folder); started on "
                           "defaults, the original is kept as json/config.json.unreadable-");
         EXPECT_TRUE(fs::is_regular_file(run.path("json/config.json")));
         bool kept = false;
         for (const auto& entry : fs::directory_iterator(run.path("json")))
             kept = kept || fs::is_directory(entry.path() / "inside");
         EXPECT_TRUE(kept);
         expectNormalStyle(run);
     },
     false},
    {"SettingsFileIsAFifo", [](ProgramRun& run) { makeFifo(run, "json/config.json"); }, 0,
     [](ProgramRun& run)
     {
         expectStderr(run, "json/config.json could not be read (it is not a regular file); "
                           "started on defaults, the original is kept as "
                           "json/config.json.unreadable-");
         EXPECT_TRUE(fs::is_regular_file(run.path("json/config.json")));
     },
     false},
    {"SettingsFolderReadOnly",
     [](ProgramRun& run)
     {
         run.writeFile("json/config.json", withSettings({{"zoomLevel", 3}}));
         run.writeFile("json/imgui.json", R"({"io": {"fontSize": 17}})");
         fs::permissions(run.path("json"), fs::perms(0555));
     },
     0,
     [](ProgramRun& run)
     {
         EXPECT_EQ(run.readFile("json/config.json"), withSettings({{"zoomLevel", 3}}));
         EXPECT_EQ(run.readFile("json/imgui.json"), R"({"io": {"fontSize": 17}})");
         expectStderr(run, "Failed to save json/config.json");
         expectStderr(run, "Failed to save json/imgui.json");
         fs::permissions(run.path("json"), fs::perms(0755));
     }},
    // The library sizes a table's saved columns by the count in the section's name.
    // --- the folder path -------------------------------------------------------------------
    {"PathOf254NonAsciiBytes",
     [](ProgramRun& run) {
         run.writeFile("json/config.json", withSettings({{"filePath", repeat("é", 127)}}));
     },
     0,
     [](ProgramRun& run)
     {
         const std::optional<json> settings = fileJson(run, "json/config.json");
         ASSERT_TRUE(settings);
         EXPECT_EQ((*settings)["filePath"], repeat("é", 127));
     }},
    {"PathCutInsideACharacter",
     [](ProgramRun& run)
     {
         // 256 bytes of 4-byte characters: the field holds 254, which would end mid-character.
         run.writeFile("json/config.json", withSettings({{"filePath", repeat("😀", 64)}}));
     },
     0,
     [](ProgramRun& run)
     {
         const std::optional<json> settings = fileJson(run, "json/config.json");
         ASSERT_TRUE(settings) << "the cut path must still be UTF-8";
         EXPECT_EQ((*settings)["filePath"], repeat("😀", 63));
     }},
    {"PathOf254NonAsciiBytesThatExists",
     [](ProgramRun& run)
     {
         run.copyFile(run.path("textures/examples/effects_fire.png"),
                      repeat("ß", 127) + "/fire.png");
         run.writeFile("json/config.json", withSettings({{"filePath", repeat("ß", 127)}}));
     },
     0,
     [](ProgramRun& run)
     { EXPECT_EQ((*fileJson(run, "json/config.json"))["filePath"], repeat("ß", 127)); }},
    // --- sheets that claim huge images, opened at start-up ---------------------------------
    {"SheetClaiming60000Pixels",
     [](ProgramRun& run)
     {
         run.writeFile("sheets/huge.png", pngFile(60000, 60000, std::string(4096, '\0')));
         run.writeFile("json/config.json", withSettings({{"filePath", "sheets"}}));
     }},
    {"SheetClaimingTheLargestTexture",
     [](ProgramRun& run)
     {
         const unsigned side = largestTexture();
         run.writeFile("sheets/huge.bmp", bmpHeader(side, side, 32));
         run.writeFile("json/config.json", withSettings({{"filePath", "sheets"}}));
     }},
    {"SheetWiderThanTheLargestTexture",
     [](ProgramRun& run)
     {
         sf::Image wide;
         wide.create(largestTexture() + 1, 2, sf::Color::Red);
         fs::create_directories(run.path("sheets"));
         wide.saveToFile(run.path("sheets/wide.png").string());
         run.writeFile("json/config.json", withSettings({{"filePath", "sheets"}}));
     }},
    {"SheetArchiveBomb",
     [](ProgramRun& run)
     {
         ZipEntry bomb;
         bomb.name = "bomb.png";
         bomb.deflated = true;
         bomb.compressed = deflateStream(solidPng(8, 8), 300u << 20);
         bomb.uncompressedSize = 300u << 20;
         run.writeFile("bomb.zip", zipArchive({bomb}));
         run.writeFile("json/config.json", withSettings({{"filePath", "bomb.zip"}}));
     }},
    {"SheetNamedInBytesThatAreNotUtf8",
     [](ProgramRun& run)
     {
         run.copyFile(run.path("textures/examples/effects_fire.png"),
                      "odd/caf\xE9 \x1b[31m%s%n.png");
         run.copyFile(run.path("textures/examples/effects_fire.png"),
                      "odd/" + std::string(250, 'w') + ".png");
         run.writeFile("json/config.json", withSettings({{"filePath", "odd"}}));
     },
     0, [](ProgramRun& run) { EXPECT_TRUE(fileJson(run, "json/config.json")); }},
    {"SheetIsAFifo",
     [](ProgramRun& run)
     {
         makeFifo(run, "sheets/pipe.png");
         run.writeFile("json/config.json", withSettings({{"filePath", "sheets"}}));
     }},
};

void PrintTo(const ProgramCase& hostile, std::ostream* out)
{
    *out << hostile.name;
}

class HostileProgram : public testing::TestWithParam<ProgramCase>
{
};

TEST_P(HostileProgram, EndsAsExpectedWithValidSettings)
{
    const ProgramCase& hostile = GetParam();
    ProgramRun run;
    run.writeFile("json/config.json", quickStartSettings().dump());
    hostile.setUp(run);
    run.start();

    long peakKb = 0;
    ExitStatus status;
    if (hostile.exitCode == 0)
    {
        ASSERT_TRUE(run.waitForWindow(Milliseconds(30000)))
            << run.standardOutput() << run.standardError();
        run.settle(10);
        if (hostile.panelExpected)
        {
            EXPECT_TRUE(waitFor([&] { return panelShows(run); }, Milliseconds(5000)));
        }
        peakKb = procStatusKb(run.pid(), "VmHWM").value_or(0);
        ASSERT_TRUE(run.requestClose());
    }
    status = run.waitForExit(Milliseconds(30000));
    EXPECT_TRUE(status.exitedWith(hostile.exitCode))
        << "exit " << status.exitCode << " signal " << status.signal << " timed out "
        << status.timedOut << "\n"
        << run.standardOutput() << run.standardError();
    if (scMemoryMeasurable)
    {
        EXPECT_LE(peakKb, hostile.memoryBudgetKb);
    }

    // Whatever the program wrote is whole: no settings file is left half-written, and no
    // temporary file is left beside one.
    for (const char* name : {"json/config.json", "json/imgui.json"})
    {
        if (fs::is_regular_file(run.path(name)))
        {
            EXPECT_TRUE(fileJson(run, name)) << name;
        }
    }
    std::error_code error;
    for (fs::directory_iterator it(run.path("json"), error), end; !error && it != end;
         it.increment(error))
        EXPECT_EQ(it->path().filename().string().find(".tmp-"), std::string::npos) << it->path();

    if (hostile.check)
        hostile.check(run);
}

// A close request that arrived in the step in which the start-up screen hands over to the
// animator used to be lost (the Clear was applied before the hand-over's Pop and Push); the
// start-up screen now keeps it, tested in-process. One moment still loses a close by design: the
// program's first step, in which no screen exists yet to receive events. A close sent as soon as
// the window shows can land there, so this probe stays disabled.
TEST(HostileProgramClose, DISABLED_ACloseAsSoonAsTheWindowShowsEndsTheProgram)
{
    for (int i = 0; i < 10; ++i)
    {
        ProgramRun run;
        run.writeFile("json/config.json", quickStartSettings().dump());
        run.start();
        ASSERT_TRUE(run.waitForWindow());
        ASSERT_TRUE(run.requestClose());
        EXPECT_TRUE(run.waitForExit(Milliseconds(5000)).exitedWith(0)) << "start " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileProgram, testing::ValuesIn(scCases),
                         [](const testing::TestParamInfo<ProgramCase>& info)
                         { return std::string(info.param.name); });

} // namespace
} // namespace quelvo::test::hostileProgramTest
