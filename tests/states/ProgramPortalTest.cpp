// The desktop's own file choosers behind Ctrl+O. On a desktop whose session bus has the desktop
// portal, its file chooser is asked on the bus (a private bus and a stand-in portal here),
// belongs to the program's window, and its answer opens as the command line opens a path;
// without a portal on the bus the chooser program on PATH is used. And a real zenity, when it
// is installed, driven by keys.
#include "support/ChildProcess.hpp"
#include "support/ProgramHarness.hpp"
#include "support/TestSupport.hpp"
#include "tools/ZipWriter.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programPortalTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

const Milliseconds scWait(10000);
const sf::Color scRed(200, 40, 40);
const sf::Color scBlue(40, 40, 200);
const sf::Color scYellow(230, 200, 30);

// A session bus of the test's own: nothing it starts on demand, anyone may own any name.
const char* const scBusConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// One style of a whole-sheet cell, so that every sheet shows whole at the canvas centre.
const char* const scLayouts = R"({"Whole": {"cols": 1, "rows": 1,
    "poses": {"still": {"frames": [0], "loop": true}}}})";
const json scConfig = {{"skipLogos", true},           {"filePath", "sheets"},
                       {"selectedFileName", "a.png"}, {"selectedStyleName", "Whole"},
                       {"selectedPoseName", "still"}, {"zoomLevel", 4}};

// Records its arguments and answers CANCEL at once: only whether it was started counts.
const char* const scChooserProgram = R"(#!/bin/sh
printf '%s\n' "$@" > "$(dirname "$0")/arguments.txt"
exit 1
)";

std::optional<std::string> findProgram(const std::string& name)
{
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    std::string directory;
    while (std::getline(path, directory, ':'))
    {
        const fs::path candidate = fs::path(directory) / name;
        if (!directory.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

/// A process started for the test, ended with it.
class Helper
{
public:
    Helper(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
           const TempDir& dir, const std::string& name)
        : mPid(spawnProcess(argv, environment, dir.path(), dir.file(name + ".out"),
                            dir.file(name + ".err")))
    {
    }
    ~Helper()
    {
        ::kill(-mPid, SIGTERM);
        waitForPid(mPid, Milliseconds(5000));
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

private:
    pid_t mPid;
};

std::string uriOf(const fs::path& path)
{
    // The escapes a file manager writes for a space and a percent sign.
    std::string uri = "file://";
    for (char c : path.string())
    {
        if (c == ' ')
            uri += "%20";
        else if (c == '%')
            uri += "%25";
        else
            uri += c;
    }
    return uri;
}

class ProgramPortal : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::optional<std::string> daemon = findProgram("dbus-daemon");
        ASSERT_TRUE(daemon) << "dbus-daemon is not installed (Debian's dbus-daemon package, "
                               "which tools/setup.sh installs): the desktop portal's chooser "
                               "cannot be tested without a session bus";
        mFiles.write("bus.conf", scBusConfig);
        mBus = std::make_unique<Helper>(
            std::vector<std::string>{*daemon, "--config-file=" + mFiles.file("bus.conf"),
                                     "--nofork", "--print-address=1"},
            currentEnvironment(), mFiles, "bus");
        ASSERT_TRUE(waitFor(
            [&] {
                return mFiles.exists("bus.out") &&
                       mFiles.read("bus.out").find('\n') != std::string::npos;
            },
            scWait))
            << mFiles.read("bus.err");
        const std::string printed = mFiles.read("bus.out");
        mAddress = printed.substr(0, printed.find('\n'));
        mBin.write("zenity", scChooserProgram);
        fs::permissions(mBin.file("zenity"), fs::perms::owner_all);
    }

    void startPortal()
    {
        std::vector<std::string> environment;
        for (const std::string& entry : currentEnvironment())
            if (entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0)
                environment.push_back(entry);
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + mAddress);
        mPortal = std::make_unique<Helper>(
            std::vector<std::string>{MURVANE_STAND_IN_PORTAL, mFiles.path()}, environment, mFiles,
            "portal");
        ASSERT_TRUE(waitFor([&] { return mFiles.exists("ready"); }, scWait))
            << mFiles.read("portal.err");
    }

    void writeSheet(const std::string& relative, sf::Color color) const
    {
        sf::Image image;
        image.create(16, 16, color);
        fs::create_directories(mRun->path(relative).parent_path());
        if (!image.saveToFile(mRun->path(relative).string()))
            throw std::runtime_error("test: cannot write " + relative);
    }

    void answer(const std::string& text) const
    {
        mFiles.write("answer.tmp", text + "\n");
        fs::rename(mFiles.file("answer.tmp"), mFiles.file("answer.txt"));
    }

    /// The stand-in's record of the last OpenFile, "key" -> "value".
    std::map<std::string, std::string> waitForRequest() const
    {
        std::map<std::string, std::string> fields;
        if (!waitFor([&] { return mFiles.exists("request.txt"); }, scWait))
            return fields;
        std::istringstream lines(mFiles.read("request.txt"));
        std::string line;
        while (std::getline(lines, line))
            fields[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        fs::remove(mFiles.file("request.txt"));
        return fields;
    }

    bool waitForCentre(sf::Color color) const
    {
        return waitFor([&] { return colorNear(mRun->pixel(480, 360), color, 4); },
                       scWait);
    }

    /// The title of the window with the X id `hex`, asked of the X server.
    std::string titleOfWindow(const std::string& hex) const
    {
        const unsigned long id = std::stoul(hex, nullptr, 16);
        const std::string command = "DISPLAY=" + mRun->displayName() + " xdotool getwindowname " +
                                    std::to_string(id) + " 2>/dev/null";
        std::string title;
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe) != nullptr)
                title += buffer;
            pclose(pipe);
        }
        while (!title.empty() && title.back() == '\n')
            title.pop_back();
        return title;
    }

    TempDir mFiles;
    TempDir mBin;
    std::unique_ptr<Helper> mBus;
    std::unique_ptr<Helper> mPortal;
    std::string mAddress;
    std::unique_ptr<ProgramRun> mRun;
};

TEST_F(ProgramPortal, CtrlOAsksThePortalOnTheSessionBusAndOpensItsAnswer)
{
    ProgramOptions options;
    options.environment["DBUS_SESSION_BUS_ADDRESS"] = mAddress;
    options.environment["PATH"] = mBin.path() + ":" + std::getenv("PATH");
    mRun = std::make_unique<ProgramRun>(options);
    writeSheet("sheets/a.png", scRed);
    writeSheet("other/b 2%.png", scBlue);
    writeSheet("other/b1.png", sf::Color(40, 200, 40));
    sf::Image packed;
    packed.create(16, 16, scYellow);
    ASSERT_TRUE(packed.saveToFile(mFiles.file("c.png")));
    zip::Entry entry;
    entry.name = "c.png";
    entry.data = mFiles.read("c.png");
    mRun->writeFile("packed.zip", zip::archive({entry}));
    mRun->writeFile("data/layouts.json", scLayouts);
    mRun->writeFile("json/config.json", scConfig.dump());
    mRun->start();
    ASSERT_TRUE(mRun->waitForWindow()) << mRun->standardError();
    ASSERT_TRUE(mRun->waitForTitle("Murvane - a.png"));
    mRun->moveMouse(700, 650);

    // A bus without the portal: the chooser program is the one asked.
    mRun->pressKey("ctrl+o");
    ASSERT_TRUE(waitFor([&] { return mBin.exists("arguments.txt"); }, scWait))
        << "without a portal on the bus, zenity is started";
    fs::remove(mBin.file("arguments.txt"));

    startPortal();
    mRun->pressKey("ctrl+o");
    std::map<std::string, std::string> request = waitForRequest();
    ASSERT_FALSE(request.empty()) << "OpenFile was called: " << mFiles.read("portal.err");
    ASSERT_EQ(request["parent"].rfind("x11:", 0), 0u) << request["parent"];
    EXPECT_EQ(titleOfWindow(request["parent"].substr(4)), "Murvane - a.png")
        << "the dialog belongs to the program's window";
    EXPECT_EQ(request["current_folder"], fs::canonical(mRun->path("sheets")).string());
    EXPECT_EQ(request["multiple"], "false");
    EXPECT_NE(request["filters"].find("*.zip"), std::string::npos) << request["filters"];
    // The dialog is up: the window still draws and takes input.
    mRun->pressKey("ctrl+o");
    EXPECT_TRUE(mRun->redraws());
    EXPECT_FALSE(mFiles.exists("request.txt")) << "one dialog at a time";
    answer(uriOf(fs::canonical(mRun->path("other")) / "b 2%.png"));
    ASSERT_TRUE(mRun->waitForTitle("Murvane - b 2%.png")) << "an image opens in its folder";
    EXPECT_TRUE(waitForCentre(scBlue));
    if (std::getenv("MURVANE_KEEP_TEST_DIRS") != nullptr)
        mRun->saveCapture(fs::temp_directory_path() / "portal-chosen.png");

    // Cancelled, or ended without a file: what is open stays.
    mRun->pressKey("ctrl+o");
    ASSERT_FALSE(waitForRequest().empty());
    answer("CANCEL");
    // Asked again until the cancel has come back: one dialog at a time.
    ASSERT_TRUE(waitFor(
        [&]
        {
            mRun->pressKey("ctrl+o");
            return mFiles.exists("request.txt");
        },
        scWait));
    request = waitForRequest();
    ASSERT_FALSE(request.empty()) << "a cancelled dialog can be asked for again";
    EXPECT_EQ(request["current_folder"], fs::canonical(mRun->path("other")).string());
    answer("FAIL");
    ASSERT_TRUE(waitFor(
        [&]
        {
            mRun->pressKey("ctrl+o");
            return mFiles.exists("request.txt");
        },
        scWait));
    ASSERT_FALSE(waitForRequest().empty());
    EXPECT_EQ(mRun->title(), "Murvane - b 2%.png");
    EXPECT_FALSE(mBin.exists("arguments.txt")) << "with the portal there, no chooser program";
    answer(uriOf(fs::canonical(mRun->path("packed.zip"))));
    ASSERT_TRUE(mRun->waitForTitle("Murvane - c.png")) << "an archive mounts as if searched";
    EXPECT_TRUE(waitForCentre(scYellow));

    ASSERT_TRUE(mRun->requestClose());
    EXPECT_TRUE(mRun->waitForExit().exitedWith(0)) << mRun->standardError();
    const json settings = json::parse(*mRun->readFile("json/config.json"));
    EXPECT_EQ(settings["recentFolders"],
              json::array({fs::canonical(mRun->path("packed.zip")).string(),
                           fs::canonical(mRun->path("other")).string()}));
}

// --- a real zenity -------------------------------------------------------------------------------

std::string run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    return output;
}

TEST(ProgramZenity, CtrlOShowsZenityWhoseTypedPathOpens)
{
    const std::optional<std::string> zenity = findProgram("zenity");
    ASSERT_TRUE(zenity) << "zenity is not installed (tools/setup.sh installs it): its dialog "
                           "cannot be driven";
    // No session bus and no desktop named: zenity is the chooser asked.
    ProgramOptions options;
    options.environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent/bus";
    options.environment["NO_AT_BRIDGE"] = "1";
    options.environment["GSETTINGS_BACKEND"] = "memory";
    options.screen = {1600, 900};
    ProgramRun program(options);
    for (const auto& [relative, color] : std::vector<std::pair<std::string, sf::Color>>{
             {"sheets/a.png", scRed}, {"other/b.png", scBlue}})
    {
        sf::Image image;
        image.create(16, 16, color);
        fs::create_directories(program.path(relative).parent_path());
        ASSERT_TRUE(image.saveToFile(program.path(relative).string()));
    }
    program.writeFile("data/layouts.json", scLayouts);
    program.writeFile("json/config.json", scConfig.dump());
    program.start();
    ASSERT_TRUE(program.waitForWindow()) << program.standardError();
    ASSERT_TRUE(program.waitForTitle("Murvane - a.png"));

    program.pressKey("ctrl+o");
    const std::string display = "DISPLAY=" + program.displayName() + " ";
    std::string dialog;
    ASSERT_TRUE(waitFor(
        [&]
        {
            dialog =
                run(display + "xdotool search --onlyvisible --name 'Open a sheet' 2>/dev/null");
            return !dialog.empty();
        },
        Milliseconds(30000)))
        << "zenity's dialog shows";
    dialog = dialog.substr(0, dialog.find('\n'));
    // The dialog has the keyboard, as a window manager gives it to a new dialog.
    run(display + "xdotool windowfocus --sync " + dialog);
    const std::string chosen = fs::canonical(program.path("other")).string() + "/b.png";
    run(display + "xdotool key --delay 50 ctrl+l");
    run(display + "xdotool type --delay 20 '" + chosen + "'");
    run(display + "xdotool key --delay 50 Return");
    ASSERT_TRUE(program.waitForTitle("Murvane - b.png", Milliseconds(30000)))
        << "the typed path opens in its folder";
    EXPECT_TRUE(waitFor([&] { return colorNear(program.pixel(480, 360), scBlue, 4); },
                        scWait));
    if (std::getenv("MURVANE_KEEP_TEST_DIRS") != nullptr)
        program.saveCapture(fs::temp_directory_path() / "zenity-chosen.png");
    ASSERT_TRUE(program.requestClose());
    EXPECT_TRUE(program.waitForExit().exitedWith(0)) << program.standardError();
}

} // namespace
} // namespace quelvo::test::programPortalTest
