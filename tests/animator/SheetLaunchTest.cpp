// The command line's PATH as the sheet browser takes it: the request it makes (pure table, then
// the real file system and archive check) and what the file list selects for it.
#include "animator/SheetLaunch.hpp"
#include "animator/SheetBrowser.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelvo::sheetLaunch
{
namespace
{

namespace fs = std::filesystem;

// One row: `path` and `kind` go into decide, and the other fields say what must come out.
struct DecideCase
{
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string path;
    PathKind kind;
    // Empty when the path must be refused.
    std::optional<LaunchRequest> expected;
    // Compared for accepted rows too, where it has to be empty.
    std::string refusal;
};

// GoogleTest finds this by the argument's type, so it stays in the namespace of DecideCase.
// Without it a failure would print the row's raw bytes.
void PrintTo(const DecideCase& row, std::ostream* out)
{
    *out << row.name;
}

// The stand-in virtual file system mounts folders and archives by name.
bool mountsInTable(const std::string& path)
{
    // What is missing here matters as well: "/s/sheets.png" is refused as a folder because it does
    // not mount, while "/s/other" is absent and its image is still accepted, so an image's folder
    // need not mount for decide.
    static const std::set<std::string> mountable = {"/s/sheets", "/s/sheets.zip", "/s/pack.7z",
                                                    "/"};
    return mountable.count(path) > 0;
}

// Both the table and the tests on real files compare this word for word.
const std::string scNotSheets =
    "is neither a folder, an archive (ZIP, 7z) nor a sheet image (.png, .jpg, .bmp)";

class SheetLaunchDecide : public testing::TestWithParam<DecideCase>
{
};

TEST_P(SheetLaunchDecide, MakesTheRequestTheTableSays)
{
    // The mount check is passed in as a function, so no row touches the disk.
    const DecideCase& row = GetParam();
    const Outcome outcome = decide(row.path, row.kind, mountsInTable);
    // Stops the test here when only one side has a request, since the lines below dereference
    // both.
    ASSERT_EQ(outcome.request.has_value(), row.expected.has_value()) << outcome.refusal;
    if (row.expected)
    {
        EXPECT_EQ(outcome.request->folder, row.expected->folder);
        EXPECT_EQ(outcome.request->file, row.expected->file);
    }
    EXPECT_EQ(outcome.refusal, row.refusal);
}

// One slash and size - 2 letters make size - 1 bytes, the longest folder accepted by length. The
// rows spell out 254 and 255, so they must change along with the field's size.
const std::string scLongFolder = "/" + std::string(SheetBrowser::scFolderFieldSize - 2, 'f');

// The length rows step over the limit by one byte: 254 bytes get as far as the mount check and
// fail there, 255 are refused for their length. For an image only its folder is measured, so
// "/a.png" does not add to the 255. Kind comes before name: a pipe called "pipe.png" is refused
// although a file of that name would pass.
INSTANTIATE_TEST_SUITE_P(
    Paths, SheetLaunchDecide,
    testing::Values(
        DecideCase{"Folder", "/s/sheets", PathKind::Folder, LaunchRequest{"/s/sheets", ""}, ""},
        DecideCase{"RootFolder", "/", PathKind::Folder, LaunchRequest{"/", ""}, ""},
        DecideCase{"Archive", "/s/sheets.zip", PathKind::File, LaunchRequest{"/s/sheets.zip", ""},
                   ""},
        DecideCase{"SevenZip", "/s/pack.7z", PathKind::File, LaunchRequest{"/s/pack.7z", ""}, ""},
        DecideCase{"Png", "/s/sheets/hero.png", PathKind::File,
                   LaunchRequest{"/s/sheets", "hero.png"}, ""},
        // As the list filters names: any case, anywhere in the name.
        DecideCase{"UpperCaseJpg", "/s/other/HERO.JPG", PathKind::File,
                   LaunchRequest{"/s/other", "HERO.JPG"}, ""},
        DecideCase{"Bmp", "/hero.bmp", PathKind::File, LaunchRequest{"/", "hero.bmp"}, ""},
        DecideCase{"FolderNamedLikeAnImage", "/s/sheets.png", PathKind::Folder, std::nullopt,
                   "is a folder that cannot be mounted"},
        DecideCase{"NotAnArchive", "/s/notes.txt", PathKind::File, std::nullopt, scNotSheets},
        DecideCase{"Jpeg", "/s/hero.jpeg", PathKind::File, std::nullopt, scNotSheets},
        DecideCase{"Device", "/dev/null", PathKind::Other, std::nullopt, scNotSheets},
        DecideCase{"ImageNamedDevice", "/s/pipe.png", PathKind::Other, std::nullopt, scNotSheets},
        DecideCase{"FolderFillingTheField", scLongFolder, PathKind::Folder, std::nullopt,
                   "is a folder that cannot be mounted"},
        DecideCase{"FolderLongerThanTheField", scLongFolder + "g", PathKind::Folder, std::nullopt,
                   "names a folder of 255 bytes, longer than the 254 the folder field holds"},
        DecideCase{"ImageInAFolderLongerThanTheField", scLongFolder + "g/a.png", PathKind::File,
                   std::nullopt,
                   "names a folder of 255 bytes, longer than the 254 the folder field holds"}),
    [](const testing::TestParamInfo<DecideCase>& info) { return std::string(info.param.name); });

// One row for pick: the list, the sheet asked for and the stored selection go in, the selected row
// and the sheet to open come out.
struct PickCase
{
    const char* name;
    std::vector<std::string> filtered;
    // Empty when no particular sheet is asked for.
    std::string sheet;
    // No value and -1 differ: with no value the first entry is selected and opened, while a stored
    // -1 keeps nothing selected and opens nothing.
    std::optional<int> stored;
    // An index into `filtered`, or -1 for none. It may lie past the end: a stored 3 in a list of
    // three is kept, with nothing to open.
    int selected;
    std::string open;
};

void PrintTo(const PickCase& row, std::ostream* out)
{
    *out << row.name;
}

class SheetLaunchPick : public testing::TestWithParam<PickCase>
{
};

TEST_P(SheetLaunchPick, SelectsAndOpensAsTheTableSays)
{
    const PickCase& row = GetParam();
    const Pick result = pick(row.filtered, row.sheet, row.stored);
    EXPECT_EQ(result.selected, row.selected);
    EXPECT_EQ(result.open, row.open);
}

const std::vector<std::string> scList = {"a.png", "b.png", "c.png"};

// A sheet asked for by name is opened even when the filter hides it: "d.png" is not in the list,
// so the selection is -1 but `open` still names it.
INSTANTIATE_TEST_SUITE_P(
    Lists, SheetLaunchPick,
    testing::Values(PickCase{"FirstOfANewFolder", scList, "", std::nullopt, 0, "a.png"},
                    PickCase{"EmptyList", {}, "", std::nullopt, -1, ""},
                    PickCase{"StoredOfTheSameFolder", scList, "", 2, 2, "c.png"},
                    PickCase{"StoredPastTheList", scList, "", 3, 3, ""},
                    PickCase{"StoredNone", scList, "", -1, -1, ""},
                    PickCase{"SheetByName", scList, "b.png", std::nullopt, 1, "b.png"},
                    // The name decides, not the stored selection.
                    PickCase{"SheetOverStored", scList, "c.png", 0, 2, "c.png"},
                    PickCase{"SheetHiddenByTheFilter", scList, "d.png", std::nullopt, -1, "d.png"}),
    [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

// --- on the real file system -----------------------------------------------------------------

class SheetLaunchInspect : public testing::Test
{
protected:
    SheetLaunchInspect()
    {
        // mkdtemp writes the unique name over the six X characters in place, so it needs a
        // writable string, and `pattern` holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "murvane-launch-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        // The temporary folder may itself lie behind a link. The paths inspect returns have their
        // links resolved, so the expected ones must start from a resolved root too.
        mRoot = fs::canonical(pattern);
        fs::create_directories(mRoot / "sheets");
        // The bytes are no image, so the tests that accept this file show that inspect goes by its
        // name. The unnamed stream closes at the end of the statement, before zip reads the file.
        std::ofstream(mRoot / "sheets/hero.png") << "not decoded here";
        std::ofstream(mRoot / "notes.txt") << "plain text";
        // Named like an image but not a regular file. Opening it for reading would wait for a
        // writer that never comes.
        mkfifo((mRoot / "pipe.png").c_str(), 0600);
        fs::create_symlink(mRoot / "sheets/hero.png", mRoot / "link.png");
        // Changing into the root first keeps the archive's entries relative, as "sheets/hero.png".
        // The tests need the zip command installed.
        const std::string zip = "cd '" + mRoot.string() + "' && zip -q -r sheets.zip sheets";
        if (std::system(zip.c_str()) != 0)
            throw std::runtime_error("zip failed");
    }
    ~SheetLaunchInspect() override
    {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the whole test run.
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    std::string at(const std::string& relative) const { return (mRoot / relative).string(); }

    fs::path mRoot;
};

TEST_F(SheetLaunchInspect, ResolvesWhatThePathNames)
{
    // The trailing "/./" must be gone from the result.
    const Outcome folder = inspect(at("sheets/./"));
    ASSERT_TRUE(folder.request) << folder.refusal;
    EXPECT_EQ(folder.request->folder, at("sheets"));
    EXPECT_EQ(folder.request->file, "");

    const Outcome archive = inspect(at("sheets.zip"));
    ASSERT_TRUE(archive.request) << archive.refusal;
    EXPECT_EQ(archive.request->folder, at("sheets.zip"));

    // A link opens its target in the target's folder, where the virtual file system sees it.
    const Outcome linked = inspect(at("link.png"));
    ASSERT_TRUE(linked.request) << linked.refusal;
    EXPECT_EQ(linked.request->folder, at("sheets"));
    EXPECT_EQ(linked.request->file, "hero.png");
}

TEST_F(SheetLaunchInspect, TakesRelativePathsFromTheWorkingDirectory)
{
    // The working directory belongs to the whole process. It is put back before the first
    // assertion, because a failed ASSERT returns at once and would leave later tests in a folder
    // the fixture deletes.
    const fs::path before = fs::current_path();
    fs::current_path(mRoot / "sheets");
    const Outcome outcome = inspect("../sheets/hero.png");
    fs::current_path(before);
    ASSERT_TRUE(outcome.request) << outcome.refusal;
    EXPECT_EQ(outcome.request->folder, at("sheets"));
    EXPECT_EQ(outcome.request->file, "hero.png");
}

TEST_F(SheetLaunchInspect, RefusesWithTheReason)
{
    // The first two reasons are the system's own error texts: nothing is there, or a plain file
    // stands where a folder is needed. The others are worded by the launch code.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {at("missing"), "No such file or directory"},
        {at("notes.txt/inside"), "Not a directory"},
        {"", "an empty PATH names nothing"},
        {at("notes.txt"), scNotSheets},
        {at("pipe.png"), scNotSheets},
    };
    for (const auto& [path, refusal] : rows)
    {
        const Outcome outcome = inspect(path);
        EXPECT_FALSE(outcome.request) << path;
        EXPECT_EQ(outcome.refusal, refusal) << path;
    }
}

} // namespace
} // namespace quelvo::sheetLaunch
