// The ways a desktop program opens things and shows them, by real input in the real program:
// Ctrl+O and "Open..." through a stand-in file chooser on PATH (and the folder field when there
// is none), files and folders dropped through the X drag-and-drop protocol, the recent folders
// across a restart, a window resized and maximised, and the canvas panned and zoomed to 64.
#include "support/PanelMap.hpp"
#include "support/ProgramHarness.hpp"
#include "support/TestSupport.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programDesktopTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

const sf::Color scBackground(128, 200, 196);
const sf::Color scWindowColor(50, 40, 80);
const sf::Color scNoteGrey(128, 128, 128);
const sf::Vector2i scRestingPlace{700, 650};
const Milliseconds scWait(10000);

// One style of a whole-sheet cell, so that every sheet shows whole at the canvas centre.
const char* const scLayouts = R"({
  "Whole": { "cols": 1, "rows": 1, "poses": { "still": { "frames": [0], "loop": true } } }
})";

void writeSheet(const ProgramRun& run, const std::string& relative, unsigned side, sf::Color color)
{
    sf::Image image;
    image.create(side, side, color);
    fs::create_directories(run.path(relative).parent_path());
    if (!image.saveToFile(run.path(relative).string()))
        throw std::runtime_error("test: cannot write " + relative);
}

sf::Color pixel(const sf::Image& shot, int x, int y)
{
    return shot.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

std::string absolute(const ProgramRun& run, const std::string& relative)
{
    return fs::canonical(run.path(relative)).string();
}

// Grey note text in the rows under the search button, where the Files section explains.
bool noteShown(const sf::Image& shot)
{
    const sf::Vector2i search = panelPoint("Search Files");
    int grey = 0;
    for (int y = search.y + 10; y <= search.y + 40; ++y)
        for (int x = 978; x < 1260; ++x)
            if (colorNear(pixel(shot, x, y), scNoteGrey, 20))
                ++grey;
    return grey > 40;
}

class ProgramDesktop : public testing::Test
{
protected:
    /// Sheets in "sheets" (red a.png, 16 pixels), the Whole style, logos skipped, `changes`
    /// merged into the settings; started and showing a.png.
    void start(const json& changes = json::object())
    {
        writeSheet(run(), "sheets/a.png", 16, sf::Color(200, 40, 40));
        run().writeFile("data/layouts.json", scLayouts);
        json config = {{"skipLogos", true},           {"filePath", "sheets"},
                       {"selectedFileName", "a.png"}, {"selectedStyleName", "Whole"},
                       {"selectedPoseName", "still"}, {"zoomLevel", 4}};
        config.merge_patch(changes);
        run().writeFile("json/config.json", config.dump());
        run().start();
        if (!run().waitForWindow())
            throw std::runtime_error("no window: " + run().standardError());
        if (!run().waitForTitle("Murvane - " + config["selectedFileName"].get<std::string>()))
            throw std::runtime_error("title is '" + run().title() + "'");
        rest();
    }

    void rest() const { run().moveMouse(scRestingPlace.x, scRestingPlace.y); }

    bool waitForCentre(sf::Color color, sf::Vector2i centre = {480, 360}) const
    {
        return waitFor([&]
                       { return colorNear(run().pixel(centre.x, centre.y), color, 4); },
                       scWait);
    }

    json closeAndReadSettings()
    {
        if (!run().requestClose())
            throw std::runtime_error("no window to close");
        EXPECT_TRUE(run().waitForExit().exitedWith(0)) << run().standardError();
        const std::optional<std::string> text = run().readFile("json/config.json");
        if (!text)
            throw std::runtime_error("no settings file after closing");
        return json::parse(*text);
    }

    void save(const std::string& name) const
    {
        if (std::getenv("MURVANE_KEEP_TEST_DIRS") != nullptr)
            run().saveCapture(fs::temp_directory_path() / ("desktop-" + name + ".png"));
    }

    /// Replaces the run (before it starts) by one set up by `options`.
    void useOptions(ProgramOptions options)
    {
        // The test's own desktop, should it have a session bus, stays out: a bus that cannot
        // be reached leaves the chooser to the programs on PATH.
        options.environment.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        mRunHolder = std::make_unique<ProgramRun>(options);
    }

    ProgramRun& run() const { return *mRunHolder; }

    std::unique_ptr<ProgramRun> mRunHolder = std::make_unique<ProgramRun>();
};

// --- the file chooser ----------------------------------------------------------------------------

// A stand-in for zenity: records its arguments, then waits for the test's answer file, prints
// it as zenity prints a chosen path, or exits 1 as a cancelled zenity does for "CANCEL" (and
// gives up after a minute, should the test end without answering).
const char* const scStandIn = R"(#!/bin/sh
dir=$(dirname "$0")
printf '%s\n' "$@" > "$dir/arguments.txt"
waited=0
while [ ! -e "$dir/answer.txt" ]; do
  sleep 0.02; waited=$((waited + 1)); [ $waited -gt 3000 ] && exit 1
done
answer=$(cat "$dir/answer.txt")
rm -f "$dir/answer.txt"
[ "$answer" = CANCEL ] && exit 1
printf '%s\n' "$answer"
)";

class ProgramChooser : public ProgramDesktop
{
protected:
    ProgramChooser()
    {
        mBin.write("zenity", scStandIn);
        fs::permissions(mBin.file("zenity"), fs::perms::owner_all);
    }

    /// Answers the waiting chooser with `text` (a path or CANCEL), written whole at once.
    void answer(const std::string& text) const
    {
        mBin.write("answer.tmp", text + "\n");
        fs::rename(mBin.file("answer.tmp"), mBin.file("answer.txt"));
    }

    bool chooserStarted() const
    {
        return waitFor([&] { return mBin.exists("arguments.txt"); }, scWait);
    }

    TempDir mBin;
};

TEST_F(ProgramChooser, CtrlOAndOpenShowTheChooserWithoutHoldingTheWindowAndOpenTheChoice)
{
    ProgramOptions withChooser;
    withChooser.environment["PATH"] = mBin.path() + ":" + std::getenv("PATH");
    useOptions(withChooser);
    writeSheet(run(), "other/b1.png", 16, sf::Color(40, 40, 200));
    writeSheet(run(), "other/b2.png", 16, sf::Color(40, 200, 40));
    writeSheet(run(), "packed/c.png", 16, sf::Color(230, 200, 30));
    start();
    ASSERT_TRUE(waitForCentre(sf::Color(200, 40, 40)));

    run().pressKey("ctrl+o");
    ASSERT_TRUE(chooserStarted());
    const std::string arguments = mBin.read("arguments.txt");
    EXPECT_NE(arguments.find("--file-selection\n"), std::string::npos) << arguments;
    EXPECT_NE(arguments.find("--filename=" + absolute(run(), "sheets") + "/\n"), std::string::npos)
        << "starts in the open folder: " << arguments;
    // The chooser is up: the window still takes input and draws.
    run().pressKey("ctrl+o");
    EXPECT_TRUE(run().redraws()) << "the window draws while the chooser is up";
    answer(absolute(run(), "other/b2.png"));
    ASSERT_TRUE(run().waitForTitle("Murvane - b2.png")) << "an image opens in its folder";
    EXPECT_TRUE(waitForCentre(sf::Color(40, 200, 40)));
    save("chosen");

    // "Open..." beside the search button; a cancelled chooser changes nothing.
    fs::remove(mBin.file("arguments.txt"));
    const sf::Vector2i search = panelPoint("Search Files");
    run().click(search.x + 75, search.y);
    ASSERT_TRUE(chooserStarted()) << "Open... starts the chooser";
    answer("CANCEL");
    run().settle(10);
    EXPECT_EQ(run().title(), "Murvane - b2.png");

    fs::remove(mBin.file("arguments.txt"));
    run().pressKey("ctrl+o");
    ASSERT_TRUE(chooserStarted());
    answer(absolute(run(), "packed"));
    ASSERT_TRUE(run().waitForTitle("Murvane - c.png")) << "a folder opens as if searched";

    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["filePath"], absolute(run(), "packed"));
    EXPECT_EQ(settings["recentFolders"],
              json::array({absolute(run(), "packed"), absolute(run(), "other")}))
        << "newest first; the folder the run started on was stored before";
}

TEST_F(ProgramChooser, WithoutAChooserTheFolderFieldTakesTheKeyboard)
{
    ProgramOptions bare;
    bare.environment["PATH"] = mBin.path() + "/none";
    useOptions(bare);
    writeSheet(run(), "other/b1.png", 16, sf::Color(40, 40, 200));
    start();
    EXPECT_FALSE(noteShown(run().capture()));
    run().pressKey("ctrl+o");
    run().settle(3);
    EXPECT_TRUE(noteShown(run().capture())) << "a line says why and what to do";
    save("no-chooser");
    // Typed straight away, with no click: the field has the keyboard.
    run().pressKey("ctrl+a");
    run().typeText("other\n");
    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["filePath"], "other");
    EXPECT_EQ(settings["recentFolders"], json::array({absolute(run(), "other")}))
        << "Enter searched it, and a searched folder is a recent one";
}

// --- drag and drop -------------------------------------------------------------------------------

TEST_F(ProgramDesktop, DroppedFoldersAndImagesOpenAndOtherFilesAreExplained)
{
    writeSheet(run(), "dropped/d1.png", 16, sf::Color(40, 40, 200));
    writeSheet(run(), "dropped/d2.png", 16, sf::Color(40, 200, 40));
    writeSheet(run(), "mixed/m1.png", 16, sf::Color(230, 200, 30));
    writeSheet(run(), "mixed/m 2%.png", 16, sf::Color(200, 30, 200));
    run().writeFile("mixed/notes.txt", "not a sheet");
    start();
    const std::string url = "file://" + absolute(run(), ".");

    EXPECT_TRUE(run().dropUris({url + "/dropped"}, 480, 360));
    ASSERT_TRUE(run().waitForTitle("Murvane - d1.png")) << "a folder: its first sheet";
    EXPECT_TRUE(waitForCentre(sf::Color(40, 40, 200)));

    // Several files, the text file first: the first image opens, found by its escaped name.
    EXPECT_TRUE(run().dropUris({url + "/mixed/notes.txt", url + "/mixed/m%202%25.png"}, 1100, 600))
        << "a drop on the panel counts too";
    ASSERT_TRUE(run().waitForTitle("Murvane - m 2%.png"));
    EXPECT_TRUE(waitForCentre(sf::Color(200, 30, 200)));
    EXPECT_FALSE(noteShown(run().capture()));

    EXPECT_TRUE(run().dropUris({url + "/mixed/notes.txt"}, 480, 360));
    rest();
    EXPECT_TRUE(waitFor([&] { return noteShown(run().capture()); }, scWait))
        << "the panel says why the text file does not open";
    save("dropped-text");
    EXPECT_EQ(run().title(), "Murvane - m 2%.png") << "what was open stays";

    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["recentFolders"],
              json::array({absolute(run(), "mixed"), absolute(run(), "dropped")}));
}

// --- recent folders ------------------------------------------------------------------------------

TEST_F(ProgramDesktop, RecentFoldersComeBackAfterARestartAndAVanishedOneIsRemoved)
{
    writeSheet(run(), "kept/k.png", 16, sf::Color(40, 200, 40));
    fs::create_directories(run().path("gone"));
    const std::string kept = absolute(run(), "kept");
    const std::string gone = absolute(run(), "gone");
    fs::remove(run().path("gone"));
    start({{"recentFolders", {gone, kept}}});

    // The combo right of "Open...": its list under it, newest first.
    const sf::Vector2i search = panelPoint("Search Files");
    const sf::Vector2i combo(search.x + 190, search.y);
    run().click(combo.x, combo.y);
    run().settle(3);
    const sf::Image listed = run().capture();
    save("recent-list");
    // The vanished entry's text is greyed, the other's white.
    const auto textColours = [&](int row, sf::Color colour)
    {
        int count = 0;
        for (int y = combo.y + scComboListOffset + row * scPanelRowHeight - 6;
             y <= combo.y + scComboListOffset + row * scPanelRowHeight + 6; ++y)
            for (int x = 860; x < 1280; ++x)
                if (colorNear(pixel(listed, x, y), colour, 30))
                    ++count;
        return count;
    };
    EXPECT_GT(textColours(0, scNoteGrey), 40) << "the vanished folder is greyed";
    EXPECT_LT(textColours(0, sf::Color::White), 10);
    EXPECT_GT(textColours(1, sf::Color::White), 40);

    run().click(combo.x, combo.y + scComboListOffset);
    rest();
    EXPECT_TRUE(waitFor([&] { return noteShown(run().capture()); }, scWait))
        << "a line says it no longer exists";
    EXPECT_EQ(run().title(), "Murvane - a.png");

    run().click(combo.x, combo.y);
    run().click(combo.x, combo.y + scComboListOffset);
    ASSERT_TRUE(run().waitForTitle("Murvane - k.png")) << "the remaining entry opens";

    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["recentFolders"], json::array({kept}));
}

// --- the window ----------------------------------------------------------------------------------

TEST_F(ProgramDesktop, TheWindowResizesMaximisesAndComesBackAtItsSize)
{
    ProgramOptions large;
    large.screen = {1920, 1080};
    useOptions(large);
    start();
    ASSERT_EQ(run().windowSize(), sf::Vector2u(1280, 720));
    ASSERT_TRUE(waitForCentre(sf::Color(200, 40, 40)));
    const sf::Image before = run().capture();

    ASSERT_EQ(run().resizeWindow(1600, 900), sf::Vector2u(1600, 900));
    rest();
    EXPECT_TRUE(waitForCentre(sf::Color(200, 40, 40), {640, 450})) << "the frame at the new centre";
    const sf::Image wide = run().capture();
    save("wide");
    EXPECT_TRUE(colorNear(pixel(wide, 1279, 10), scBackground, 2)) << "the canvas to x 1279";
    EXPECT_TRUE(colorNear(pixel(wide, 1279, 899), scBackground, 2)) << "and the whole height";
    EXPECT_TRUE(colorNear(pixel(wide, 1284, 450), scWindowColor, 2));
    EXPECT_FALSE(colorNear(pixel(wide, 1295, 450), scWindowColor, 2)) << "the panel from x 1290";
    EXPECT_FALSE(colorNear(pixel(wide, 1295, 885), scWindowColor, 2)) << "at full height";
    EXPECT_TRUE(colorNear(pixel(wide, 1295, 895), scWindowColor, 2));
    EXPECT_TRUE(colorNear(pixel(wide, 640 - 33, 450), scBackground, 2));
    EXPECT_TRUE(colorNear(pixel(wide, 640 - 31, 450), sf::Color(200, 40, 40), 2));

    ASSERT_EQ(run().resizeWindow(1280, 720), sf::Vector2u(1280, 720));
    rest();
    run().settle(3);
    const sf::Image back = run().capture();
    int different = 0;
    for (unsigned y = 0; y < 720; ++y)
        for (unsigned x = 0; x < 1280; ++x)
            if (before.getPixel(x, y) != back.getPixel(x, y))
                ++different;
    EXPECT_EQ(different, 0) << "back at 1280 x 720, everything is where it was";

    EXPECT_EQ(run().resizeWindow(500, 400), sf::Vector2u(800, 720))
        << "the smallest window still shows the panel";

    run().resizeWindow(1600, 900);
    run().maximizeWindow();
    rest();
    EXPECT_TRUE(waitForCentre(sf::Color(200, 40, 40), {800, 540}));
    const sf::Image full = run().capture();
    save("maximised");
    EXPECT_TRUE(colorNear(pixel(full, 1599, 1079), scBackground, 2));
    EXPECT_FALSE(colorNear(pixel(full, 1615, 1060), scWindowColor, 2));

    const json settings = closeAndReadSettings();
    EXPECT_EQ(settings["windowWidth"], 1600) << "the size it returns to";
    EXPECT_EQ(settings["windowHeight"], 900);
    EXPECT_EQ(settings["windowMaximized"], true);
}

TEST_F(ProgramDesktop, AStoredSizeOpensTheWindowWholeOnTheScreen)
{
    start({{"windowWidth", 1000}, {"windowHeight", 2000}});
    EXPECT_EQ(run().windowSize(), sf::Vector2u(1000, 720)) << "no taller than the screen";
    EXPECT_TRUE(waitForCentre(sf::Color(200, 40, 40), {340, 360}));
    const sf::Image shot = run().capture();
    EXPECT_TRUE(colorNear(pixel(shot, 679, 360), scBackground, 2));
    EXPECT_FALSE(colorNear(pixel(shot, 695, 360), scWindowColor, 2)) << "the panel at 690";
}

// --- pan and deep zoom ---------------------------------------------------------------------------

TEST_F(ProgramDesktop, ATinyFrameZoomsTo64AndPansByDragsUntilFOrADoubleClickCentresIt)
{
    // 10 x 10: red, its top-left pixel yellow. At 64 it covers (160, 40) to (800, 680).
    sf::Image tiny;
    tiny.create(10, 10, sf::Color(200, 40, 40));
    tiny.setPixel(0, 0, sf::Color(230, 200, 30));
    fs::create_directories(run().path("tiny"));
    ASSERT_TRUE(tiny.saveToFile(run().path("tiny/t.png").string()));
    start({{"filePath", "tiny"}, {"selectedFileName", "t.png"}, {"zoomLevel", 60}});
    const sf::Color yellow(230, 200, 30);
    const auto yellowAt = [&](int left, int top)
    {
        const sf::Image shot = run().capture();
        return colorNear(pixel(shot, left, top), yellow, 2) &&
               colorNear(pixel(shot, left + 63, top + 63), yellow, 2) &&
               !colorNear(pixel(shot, left - 1, top), yellow, 2) &&
               !colorNear(pixel(shot, left + 64, top + 64), yellow, 2);
    };
    for (int i = 0; i < 5; ++i)
        run().pressKey("Up");
    run().scroll(480, 360, 2);
    rest();
    ASSERT_TRUE(waitFor([&] { return yellowAt(160, 40); }, scWait)) << "zoom 64, no further";
    save("zoom64");

    run().moveMouse(480, 360);
    run().mouseDown(2);
    run().moveMouse(530, 380);
    run().moveMouse(580, 410);
    run().mouseUp(2);
    rest();
    EXPECT_TRUE(waitFor([&] { return yellowAt(260, 90); }, scWait)) << "the middle button pans";
    save("panned");

    run().moveMouse(480, 360);
    run().keyDown("Control_L");
    run().mouseDown(1);
    run().moveMouse(430, 330);
    run().mouseUp(1);
    run().keyUp("Control_L");
    rest();
    EXPECT_TRUE(waitFor([&] { return yellowAt(210, 60); }, scWait)) << "Control and left pan";

    run().pressKey("f");
    EXPECT_TRUE(waitFor([&] { return yellowAt(160, 40); }, scWait)) << "F recentres";

    run().moveMouse(480, 360);
    run().mouseDown(2);
    run().moveMouse(380, 360);
    run().mouseUp(2);
    rest();
    ASSERT_TRUE(waitFor([&] { return yellowAt(60, 40); }, scWait));
    // Two quick clicks, as a user double-clicks.
    const std::string command = "DISPLAY=" + run().displayName() +
                                " xdotool mousemove 480 360 click --repeat 2 --delay 60 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    rest();
    EXPECT_TRUE(waitFor([&] { return yellowAt(160, 40); }, scWait)) << "a double click recentres";

    EXPECT_EQ(closeAndReadSettings()["zoomLevel"], 64);
}

} // namespace
} // namespace quelvo::test::programDesktopTest
