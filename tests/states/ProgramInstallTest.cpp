// The program as `make install` lays it out: its files, then the installed program started from
// an unrelated folder, which must show the example, keep its settings in the per-user folder and
// write nothing under the installed tree; then the uninstall script removes it all again.
#include "LaunchSupport.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <set>
#include <string>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programInstallTest
{
namespace
{

// The install rules' component: a manifest of its own, apart from a real install's.
const char* const scComponent = "murvane";

fs::path buildFolder()
{
    return fs::absolute(defaultBinary()).parent_path();
}

/// Every regular file under `folder`, relative to it.
std::set<std::string> filesUnder(const fs::path& folder)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

TEST(ProgramInstall, InstalledProgramRunsFromAnyFolderAndWritesOnlyPerUser)
{
    const ScratchFolder scratch;
    const fs::path prefix = scratch / "usr";
    const std::string install = "cmake --install '" + buildFolder().string() + "' --prefix '" +
                                prefix.string() + "' --component " + scComponent + " > '" +
                                (scratch / "install.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << readText(scratch / "install.log");

    // The files: the program, the tree without what a run writes, the desktop entry, the icon.
    const std::set<std::string> expected = {
        "bin/murvane",
        "share/applications/murvane.desktop",
        "share/icons/hicolor/64x64/apps/murvane.png",
        "share/murvane/audio/sfx/loading.wav",
        "share/murvane/audio/sfx/ostrel.wav",
        "share/murvane/data/layouts.json",
        "share/murvane/fonts/Jupiter.ttf",
        "share/murvane/fonts/Roboto-Medium.ttf",
        "share/murvane/textures/examples.zip",
        "share/murvane/textures/examples/character_adventurer.png",
        "share/murvane/textures/examples/character_knight.png",
        "share/murvane/textures/examples/effects_fire.png",
        "share/murvane/textures/examples/effects_magic.png",
        "share/murvane/textures/icon.png",
        "share/murvane/textures/ostrel.png",
        "share/murvane/textures/pause.png",
        "share/murvane/textures/play.png",
        "share/murvane/textures/quelvo.png",
    };
    EXPECT_EQ(filesUnder(prefix), expected);
    sf::Image icon;
    ASSERT_TRUE(
        icon.loadFromFile((prefix / "share/icons/hicolor/64x64/apps/murvane.png").string()));
    EXPECT_EQ(icon.getSize(), sf::Vector2u(64, 64));
    const std::string entry = readText(prefix / "share/applications/murvane.desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nName=Murvane\n", "\nExec=murvane %f\n",
                             "\nIcon=murvane\n", "\nTerminal=false\n", "\nType=Application\n",
                             "\nCategories=Graphics;2DGraphics;Viewer;\n",
                             "\nMimeType=image/png;image/jpeg;image/bmp;application/zip;"
                             "application/x-7z-compressed;\n",
                             "\nComment="})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    EXPECT_EQ(readText(prefix / "share/murvane/data/layouts.json"),
              readText(defaultAssets() / "data/layouts.json"));

    // A first start from an unrelated folder, the settings folder chosen by the environment.
    const std::map<std::string, std::string> installed = snapshotOf(prefix);
    const ScratchFolder configHome;
    ProgramOptions options;
    options.binary = prefix / "bin/murvane";
    options.assets.clear();
    options.environment["XDG_CONFIG_HOME"] = configHome.root().string();
    {
        ProgramRun program(options);
        program.start();
        ASSERT_TRUE(program.waitForWindow()) << program.standardOutput();
        EXPECT_TRUE(program.waitForTitle("Murvane - character_adventurer.png")) << program.title();
        ASSERT_TRUE(program.redraws());
        program.saveCapture(program.path("../capture.png"));
        EXPECT_TRUE(colorNear(program.pixel(4, 4), sf::Color(128, 200, 196)));
        ASSERT_TRUE(program.requestClose());
        const ExitStatus status = program.waitForExit(Milliseconds(30000));
        EXPECT_TRUE(status.exitedWith(0)) << status.exitCode << ' ' << program.standardOutput();
        EXPECT_TRUE(fs::is_empty(program.root()));
    }

    const fs::path user = configHome / "murvane";
    const nlohmann::json settings = nlohmann::json::parse(readText(user / "json/config.json"));
    EXPECT_EQ(settings["filePath"], "textures/examples");
    EXPECT_EQ(settings["skipLogos"], true);
    EXPECT_TRUE(fs::is_regular_file(user / "json/imgui.json"));
    EXPECT_TRUE(fs::is_regular_file(user / "data/imgui.ini"));
    EXPECT_EQ(readText(user / "data/layouts.json"),
              readText(prefix / "share/murvane/data/layouts.json"));
    EXPECT_EQ(fs::read_symlink(user / "textures"), prefix / "share/murvane/textures");
    EXPECT_EQ(snapshotOf(prefix), installed);

    // Uninstalled by its manifest: no file left, and no folder of the program's own.
    const std::string uninstall =
        "cmake -DMANIFEST='" +
        (buildFolder() / (std::string("install_manifest_") + scComponent + ".txt")).string() +
        "' -DOWN_FOLDER=share/murvane -P '" + MURVANE_SOURCE_DIR + "/cmake/Uninstall.cmake' > '" +
        (scratch / "uninstall.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(uninstall.c_str()), 0) << readText(scratch / "uninstall.log");
    EXPECT_EQ(filesUnder(prefix), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(prefix / "share/murvane"));
    EXPECT_TRUE(fs::is_directory(prefix / "share/applications"));
    // The user's settings are theirs: uninstalling leaves them.
    EXPECT_TRUE(fs::is_regular_file(user / "json/config.json"));
}

} // namespace
} // namespace quelvo::test::programInstallTest
