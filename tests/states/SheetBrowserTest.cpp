/*
 * Exercises how sheets are found and opened, through a screen that the fixture starts on files
 * written to a test directory. A test writes its files and config entries first, calls start(),
 * may point the screen at another folder, then has buildFileList() search it before openFile()
 * opens the name set in fileName(). The search mounts the folder or archive in PhysicsFS, whose
 * search path belongs to the whole process, so some tests read that path directly to see what a
 * search left mounted.
 */
#include "MenuStateFixture.hpp"
#include "reliability/ReliabilitySupport.hpp"

#include <cstdlib>

using quelvo::test::MenuStateTest;
using quelvo::test::writeSheet;

namespace
{

// Copies the mounted paths into strings of its own, since PhysicsFS hands out a null-terminated
// array that must go back through PHYSFS_freeList.
std::vector<std::string> searchPath()
{
    std::vector<std::string> entries;
    char** list = PHYSFS_getSearchPath();
    for (char** entry = list; *entry; ++entry)
        entries.emplace_back(*entry);
    PHYSFS_freeList(list);
    return entries;
}

// Writes straight into the screen's path buffer and keeps at most 254 characters plus the
// terminator. The tests call buildFileList() afterwards to search the new folder.
void setFolder(quelvo::MenuStateInspector& screen, const std::string& path)
{
    std::snprintf(screen.filesPath(), 255, "%s", path.c_str());
}

} // namespace

TEST_F(MenuStateTest, ListsSheetNamesInByteOrder)
{
    // Upper case sorts first because 'W' is 0x57 and 'f' is 0x66. "run.png.bak" is listed although
    // it doesn't end in an image extension, while "jump.jpeg" is left out.
    for (const char* name : {"Walk.PNG", "run.png.bak", "idle.jpg", "jump.jpeg", "notes.txt"})
        dir.write(std::string("mixed/") + name, "x");
    // A directory with an image extension is listed like a file; "deeper" is not, nor is the image
    // inside it.
    std::filesystem::create_directories(dir.file("mixed/folder.bmp"));
    std::filesystem::create_directories(dir.file("mixed/deeper"));
    dir.write("mixed/deeper/inner.png", "x");

    auto& screen = start();
    setFolder(screen, "mixed");
    ASSERT_TRUE(screen.buildFileList());
    EXPECT_EQ(screen.files(),
              (std::vector<std::string>{"Walk.PNG", "folder.bmp", "idle.jpg", "run.png.bak"}));
}

TEST_F(MenuStateTest, FailedSearchEmptiesTheListButKeepsTheSheetPlaying)
{
    config["selectedPose"] = 1; // loop3
    config["frameSpeed"] = 60;
    auto& screen = start();
    ASSERT_EQ(screen.fileName(), "a.png");
    // One mount beforehand proves that the empty path below comes from the failed search.
    ASSERT_EQ(searchPath().size(), 1u);

    setFolder(screen, "no/such/folder");
    EXPECT_FALSE(screen.buildFileList());
    EXPECT_TRUE(screen.files().empty());
    EXPECT_TRUE(searchPath().empty());

    const int before = screen.currentFrame();
    step(2);
    EXPECT_NE(screen.currentFrame(), before) << "the open sheet keeps animating";
    EXPECT_EQ(screen.sheetSize(), sf::Vector2u(64, 32));
    EXPECT_FALSE(screen.openFile()) << "nothing can be opened until a search succeeds";
}

TEST_F(MenuStateTest, SearchingTwiceMountsOnce)
{
    auto& screen = start();
    ASSERT_TRUE(screen.buildFileList());
    ASSERT_TRUE(screen.buildFileList());
    EXPECT_EQ(searchPath().size(), 1u);
    EXPECT_EQ(screen.files(), (std::vector<std::string>{"a.png"}));
}

TEST_F(MenuStateTest, ArchivesMountLikeFolders)
{
    writeSheet(dir.file("pack/b.png"), 2, 1, 20, 10);
    writeSheet(dir.file("pack/c.png"), 4, 2, 8, 8);
    dir.write("pack/readme.txt", "x");
    std::filesystem::create_directories(dir.file("pack/sub"));
    writeSheet(dir.file("pack/sub/d.png"), 1, 1, 4, 4);
    // Packing from inside the folder puts b.png at the archive's root, and writing the archives
    // one level up keeps them out of their own contents.
    ASSERT_EQ(std::system(("cd " + dir.file("pack") +
                           " && zip -qr ../pack.zip . && 7z a -bd -bso0 ../pack.7z . >/dev/null")
                              .c_str()),
              0);

    for (const char* archive : {"pack.zip", "pack.7z"})
    {
        SCOPED_TRACE(archive);
        auto& screen = start();
        setFolder(screen, archive);
        ASSERT_TRUE(screen.buildFileList());
        EXPECT_EQ(screen.files(), (std::vector<std::string>{"b.png", "c.png"}));
        screen.fileName() = "b.png";
        EXPECT_TRUE(screen.openFile());
        // Two columns of 20 pixels by one row of 10 give 40 x 10.
        EXPECT_EQ(screen.sheetSize(), sf::Vector2u(40, 10));
        finish();
    }
}

TEST_F(MenuStateTest, UndecodableFileKeepsThePreviousImageAndRestarts)
{
    dir.write("sheets/empty.png", "");
    dir.write("sheets/junk.png", "not an image at all");
    const std::string png = dir.read("sheets/a.png");
    dir.write("sheets/truncated.png", png.substr(0, png.size() / 2));
    // Forty bytes hold the 8-byte PNG signature and the 25-byte IHDR chunk, but no complete chunk
    // after them.
    dir.write("sheets/header.png", png.substr(0, 40));

    config["selectedPose"] = 1;
    auto& screen = start();
    ASSERT_TRUE(screen.buildFileList());
    for (const char* name : {"empty.png", "junk.png", "truncated.png", "header.png"})
    {
        SCOPED_TRACE(name);
        // Set again on each pass, because the previous open has already returned to frame 0 and
        // ended the pause.
        screen.setFrame(2);
        screen.pause();
        screen.fileName() = name;
        EXPECT_TRUE(screen.openFile()) << "it opens; only decoding fails";
        EXPECT_EQ(screen.sheetSize(), sf::Vector2u(64, 32));
        EXPECT_EQ(screen.currentFrame(), 0);
        EXPECT_FALSE(screen.paused());
    }
    screen.fileName() = "missing.png";
    EXPECT_FALSE(screen.openFile());
}

TEST_F(MenuStateTest, ImageWiderThanTheLargestTextureOpensInTiles)
{
    // One pixel too wide for a single texture, while a height of 1 keeps the pixel count small.
    const unsigned int side = sf::Texture::getMaximumSize() + 1;
    sf::Image wide;
    wide.create(side, 1, sf::Color::Red);
    ASSERT_TRUE(wide.saveToFile(dir.file("sheets/wide.png")));

    auto& screen = start();
    ASSERT_TRUE(screen.buildFileList());
    screen.fileName() = "wide.png";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(screen.openFile());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(screen.sheetSize(), sf::Vector2u(side, 1));
    EXPECT_EQ(errors.find("wide.png"), std::string::npos) << errors;

    // More pixels than the largest texture holds stays refused, from its header.
    dir.write("sheets/big.bmp", quelvo::test::bmpHeader(static_cast<std::int32_t>(side),
                                                        static_cast<std::int32_t>(side - 1), 32));
    ASSERT_TRUE(screen.buildFileList());
    screen.fileName() = "big.bmp";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(screen.openFile());
    const std::string refused = testing::internal::GetCapturedStderr();
    // The size is still that of wide.png: with a limit of 16384, big.bmp would need 16385 x 16384
    // pixels, more than 16384 x 16384. As with undecodable files, openFile() still returns true.
    EXPECT_EQ(screen.sheetSize(), sf::Vector2u(side, 1));
    EXPECT_NE(refused.find("a sheet may hold"), std::string::npos) << refused;
}
