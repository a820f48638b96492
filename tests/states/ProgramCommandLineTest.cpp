// The real program started as a user starts it from a shell: from any folder, with or without a
// PATH, asking for help or the version, or with words it refuses. Every start runs a copy of the
// program in a checkout's layout (build/murvane beside assets/) from another folder, so that a
// path taken from the wrong folder, or a tree looked for in the wrong place, shows.
#include "LaunchSupport.hpp"
#include "framework/CommandLine.hpp"
#include "framework/RunTreeSetup.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programCommandLineTest
{
namespace
{

using nlohmann::json;

const std::string scNotSheets =
    "is neither a folder, an archive (ZIP, 7z) nor a sheet image (.png, .jpg, .bmp)";

/// Two example sheets in `folder` of the working directory, as fire.png and knight.png.
void writeSheets(const fs::path& folder)
{
    fs::create_directories(folder);
    fs::copy_file(defaultAssets() / "textures/examples/effects_fire.png", folder / "fire.png");
    fs::copy_file(defaultAssets() / "textures/examples/character_knight.png",
                  folder / "knight.png");
}

void run(const std::string& command)
{
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// --- starts that show the animator -------------------------------------------------------------

struct StartCase
{
    const char* name;
    /// Makes what the start needs in the working directory (and the copy's tree).
    std::function<void(const CheckoutCopy&, json& settings)> prepare;
    std::vector<std::string> arguments;
    std::string opened;
    /// The stored folder afterwards: kept as stored, or absolute in the working directory or the
    /// copy's tree.
    enum class Base
    {
        AsStored,
        Work,
        Tree
    } base;
    std::string storedFolder;
    int storedSelection;
};

using Base = StartCase::Base;

void PrintTo(const StartCase& row, std::ostream* out)
{
    *out << row.name;
}

class ProgramCommandLineStart : public testing::TestWithParam<StartCase>
{
};

TEST_P(ProgramCommandLineStart, OpensWhatThePathNamesAndStoresIt)
{
    const StartCase& row = GetParam();
    const CheckoutCopy checkout;
    json settings = defaultSettings();
    if (row.prepare)
        row.prepare(checkout, settings);
    writeText(checkout.tree() / "json/config.json", settings.dump(2));

    ProgramOptions options;
    options.binary = checkout.binary();
    options.assets.clear();
    options.arguments = row.arguments;
    ProgramRun program(options);
    // The harness starts the program in its own folder: it is the working directory here.
    const fs::path work = program.root();
    for (const auto& entry : fs::directory_iterator(checkout.work()))
        fs::rename(entry.path(), work / entry.path().filename());
    const std::map<std::string, std::string> workBefore = snapshotOf(work);

    program.start();
    ASSERT_TRUE(program.waitForWindow()) << program.standardOutput() << program.standardError();
    EXPECT_TRUE(program.waitForTitle("Murvane - " + row.opened)) << program.title();
    // The animator shows: the canvas in its background colour beside the panel. Kept beside the
    // run's tree for a look with MURVANE_KEEP_TEST_DIRS set.
    ASSERT_TRUE(program.redraws());
    const sf::Image shot = program.capture();
    program.saveCapture(program.path("../capture.png"));
    EXPECT_TRUE(colorNear(shot.getPixel(4, 4), sf::Color(128, 200, 196)));
    ASSERT_TRUE(program.requestClose());
    const ExitStatus status = program.waitForExit(Milliseconds(30000));
    EXPECT_TRUE(status.exitedWith(0)) << status.exitCode << ' ' << program.standardOutput();

    const json stored = json::parse(readText(checkout.tree() / "json/config.json"));
    const fs::path base = row.base == Base::Work ? work : checkout.tree();
    const std::string folder = row.base == Base::AsStored ? row.storedFolder
                               : row.storedFolder.empty() ? base.string()
                                                          : (base / row.storedFolder).string();
    EXPECT_EQ(stored["filePath"], folder);
    EXPECT_EQ(stored["selectedFile"], row.storedSelection);
    EXPECT_EQ(stored["selectedFileName"], row.opened);
    EXPECT_EQ(stored["filterText"], settings["filterText"]);
    // The program ran in its tree: nothing was written where it was started.
    EXPECT_EQ(snapshotOf(work), workBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ProgramCommandLineStart,
    testing::Values(
        StartCase{"NoArguments",
                  nullptr,
                  {},
                  "character_adventurer.png",
                  Base::AsStored,
                  "textures/examples",
                  0},
        // Textures and data, but no fonts: not a run-time tree, so the one beside the program.
        StartCase{"WorkingDirectoryWithoutFonts",
                  [](const CheckoutCopy& copy, json&)
                  {
                      writeSheets(copy.work() / "textures/examples");
                      fs::create_directories(copy.work() / "data");
                  },
                  {},
                  "character_adventurer.png",
                  Base::AsStored,
                  "textures/examples",
                  0},
        StartCase{"Folder",
                  [](const CheckoutCopy& copy, json&) { writeSheets(copy.work() / "sheets"); },
                  {"sheets"},
                  "fire.png",
                  Base::Work,
                  "sheets",
                  0},
        StartCase{"FolderThroughTheStoredFilter",
                  [](const CheckoutCopy& copy, json& settings)
                  {
                      writeSheets(copy.work() / "sheets");
                      settings["filterText"] = "knight";
                  },
                  {"./sheets/"},
                  "knight.png",
                  Base::Work,
                  "sheets",
                  0},
        StartCase{"Archive",
                  [](const CheckoutCopy& copy, json&)
                  {
                      writeSheets(copy.root() / "zipped");
                      run("cd '" + (copy.root() / "zipped").string() + "' && zip -q '" +
                          (copy.work() / "sheets.zip").string() + "' knight.png fire.png");
                  },
                  {"sheets.zip"},
                  "fire.png",
                  Base::Work,
                  "sheets.zip",
                  0},
        StartCase{"Image",
                  [](const CheckoutCopy& copy, json&) { writeSheets(copy.work() / "sheets"); },
                  {"sheets/knight.png"},
                  "knight.png",
                  Base::Work,
                  "sheets",
                  1},
        StartCase{"ImageTheFilterHides",
                  [](const CheckoutCopy& copy, json& settings)
                  {
                      writeSheets(copy.work() / "sheets");
                      settings["filterText"] = "fire";
                  },
                  {"sheets/knight.png"},
                  "knight.png",
                  Base::Work,
                  "sheets",
                  -1},
        StartCase{"ImageNamedLikeAnOption",
                  [](const CheckoutCopy& copy, json&)
                  {
                      writeSheets(copy.work() / "sheets");
                      fs::rename(copy.work() / "sheets/knight.png", copy.work() / "-knight.png");
                  },
                  {"--", "-knight.png"},
                  "-knight.png",
                  Base::Work,
                  "",
                  0},
        // The stored folder reached by another path: the stored sheet opens again.
        StartCase{"TheStoredFolder",
                  [](const CheckoutCopy& copy, json& settings)
                  {
                      settings["selectedFile"] = 2;
                      settings["selectedFileName"] = "effects_fire.png";
                      fs::create_directory_symlink(copy.tree() / "textures",
                                                   copy.work() / "textures-link");
                  },
                  {"textures-link/examples"},
                  "effects_fire.png",
                  Base::Tree,
                  "textures/examples",
                  2}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// --- starts that end before any window ---------------------------------------------------------

TEST(ProgramCommandLine, HelpAndVersionPrintAndExitWithoutAWindow)
{
    const CheckoutCopy checkout;
    const PlainRun help =
        runWithoutDisplay(checkout.binary(), {"sheets", "--help"}, checkout.work());
    EXPECT_EQ(help.exitCode, 0) << help.signal << help.err;
    EXPECT_EQ(help.out, CommandLine::usage());
    EXPECT_EQ(help.err, "");

    const PlainRun version = runWithoutDisplay(checkout.binary(), {"--version"}, checkout.work());
    EXPECT_EQ(version.exitCode, 0) << version.signal << version.err;
    EXPECT_EQ(version.out, std::string("murvane ") + MURVANE_VERSION + "\n") << version.out;
    EXPECT_EQ(version.out, CommandLine::versionLine());
    EXPECT_EQ(version.err, "");
}

TEST(ProgramCommandLine, RefusedWordsOrPathsExitTwoAndTouchNothing)
{
    const CheckoutCopy checkout;
    writeText(checkout.work() / "notes.txt", "plain text");
    writeSheets(checkout.work() / "sheets");
    const std::string settings = defaultSettings().dump(2);
    writeText(checkout.tree() / "json/config.json", settings);
    const ScratchFolder configHome;
    const std::map<std::string, std::string> treeBefore = snapshotOf(checkout.tree());
    const std::map<std::string, std::string> workBefore = snapshotOf(checkout.work());

    const std::string usage = "\n" + CommandLine::usage();
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
        {{"--bogus", "sheets"}, "murvane: unknown option '--bogus'\n" + usage},
        {{"sheets", "notes.txt"}, "murvane: more than one PATH ('sheets', 'notes.txt')\n" + usage},
        {{"missing/sheets"}, "murvane: missing/sheets: No such file or directory\n"},
        // Taken from the working directory, not from the tree where the examples are.
        {{"textures/examples"}, "murvane: textures/examples: No such file or directory\n"},
        {{"notes.txt"}, "murvane: notes.txt: " + scNotSheets + "\n"},
        {{"sheets/knight.png/"}, "murvane: sheets/knight.png/: Not a directory\n"},
    };
    for (const auto& [arguments, report] : rows)
    {
        const PlainRun refused = runWithoutDisplay(checkout.binary(), arguments, checkout.work(),
                                                   {{"XDG_CONFIG_HOME", configHome.root()}});
        SCOPED_TRACE(arguments.front());
        EXPECT_EQ(refused.exitCode, 2) << refused.signal << refused.out;
        EXPECT_EQ(refused.err, report);
        EXPECT_EQ(refused.out, "");
    }
    EXPECT_EQ(snapshotOf(checkout.tree()), treeBefore);
    EXPECT_EQ(readText(checkout.tree() / "json/config.json"), settings);
    EXPECT_EQ(snapshotOf(checkout.work()), workBefore);
    EXPECT_TRUE(fs::is_empty(configHome.root()));
}

TEST(ProgramCommandLine, NoRunTreeAnywhereEndsBeforeAWindowNamingThePlaces)
{
    const runTree::Facts facts = runTree::gatherFacts();
    if (runTree::holdsTree(facts.installed))
        GTEST_SKIP() << "a copy is installed at " << facts.installed;
    const CheckoutCopy checkout(false);
    const PlainRun failed = runWithoutDisplay(checkout.binary(), {}, checkout.work());
    EXPECT_EQ(failed.exitCode, 1) << failed.signal << failed.err;
    EXPECT_EQ(failed.out, "\nEXCEPTION: no run-time tree (a folder with fonts/ and "
                          "textures/) in " +
                              checkout.work().string() + ", " + checkout.tree().string() + ", " +
                              (checkout.root() / "share/murvane").string() + ", " +
                              facts.installed.string() + "\n");
}

TEST(ProgramCommandLine, FatalErrorAtStartNamesTheRunTree)
{
    const CheckoutCopy checkout;
    writeText(checkout.tree() / "data/layouts.json", "Character: cols 8, rows 5\n");
    writeText(checkout.tree() / "json/config.json", defaultSettings().dump(2));

    ProgramOptions options;
    options.binary = checkout.binary();
    options.assets.clear();
    ProgramRun program(options);
    program.start();
    const ExitStatus status = program.waitForExit(Milliseconds(30000));
    EXPECT_TRUE(status.exitedWith(1)) << status.exitCode << ' ' << status.signal;
    const std::string out = program.standardOutput();
    EXPECT_NE(out.find("\nEXCEPTION: data/layouts.json: [json.exception.parse_error"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\nRun-time tree: " + checkout.tree().string() + "\n"), std::string::npos)
        << out;
}

} // namespace
} // namespace quelvo::test::programCommandLineTest
