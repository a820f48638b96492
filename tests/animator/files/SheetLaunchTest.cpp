// The command line's PATH as the sheet browser takes it: the request it makes (pure table, then
// the real file system and archive check) and which sheet then opens.
#include "animator/files/SheetLaunch.hpp"
#include "animator/files/SheetBrowser.hpp"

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

// One row for decide(): a path, what kind of thing it is, and either the request expected or the
// refusal. A row that expects a request leaves the refusal empty.
struct DecideCase
{
    // Also becomes the test's name through the lambda at the end of the instantiation, so it must
    // be unique and hold only letters, digits and underscores.
    const char* name;
    std::string path;
    PathKind kind;
    std::optional<LaunchRequest> expected;
    std::string refusal;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DecideCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const DecideCase& row, std::ostream* out)
{
    *out << row.name;
}

// The stand-in virtual file system mounts folders and archives by name.
bool mountsInTable(const std::string& path)
{
    static const std::set<std::string> mountable = {"/s/sheets", "/s/sheets.zip", "/s/pack.7z",
                                                    "/"};
    return mountable.count(path) > 0;
}

const std::string scNotSheets =
    "is neither a folder, an archive (ZIP, 7z) nor a sheet image (.png, .jpg, .bmp)";

class SheetLaunchDecide : public testing::TestWithParam<DecideCase>
{
};

TEST_P(SheetLaunchDecide, MakesTheRequestTheTableSays)
{
    const DecideCase& row = GetParam();
    const Outcome outcome = decide(row.path, row.kind, mountsInTable);
    // Has to be an ASSERT: the lines below dereference outcome.request, which is only valid once
    // both sides are known to agree.
    ASSERT_EQ(outcome.request.has_value(), row.expected.has_value()) << outcome.refusal;
    if (row.expected)
    {
        EXPECT_EQ(outcome.request->folder, row.expected->folder);
        EXPECT_EQ(outcome.request->file, row.expected->file);
    }
    // Checked for accepted paths too, where the refusal must be empty.
    EXPECT_EQ(outcome.refusal, row.refusal);
}

// One slash and scFolderFieldSize - 2 letters make scFolderFieldSize - 1 bytes, the 254 that the
// refusals below quote. This longest folder passes the length check and is refused only because
// the table doesn't mount it; one more letter makes 255 and gets the length refusal.
const std::string scLongFolder = "/" + std::string(SheetBrowser::scFolderFieldSize - 2, 'f');

// A folder or file that mounts becomes the request's folder with no file. An unmountable file with
// an image name is split into its parent folder and its name; /s/other isn't in the mount table
// and is still accepted, so decide() doesn't refuse for an unmountable parent. Anything of kind
// Other is refused, even when it is named like an image.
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

// One row for sheetToOpen(). An absent stored value stands for a folder other than the stored one,
// and an empty expected name means that no sheet opens.
struct OpenCase
{
    const char* name;
    std::vector<std::string> filtered;
    std::string requested;
    std::optional<StoredSheet> stored;
    std::string expected;
};

void PrintTo(const OpenCase& row, std::ostream* out)
{
    *out << row.name;
}

class SheetLaunchOpen : public testing::TestWithParam<OpenCase>
{
};

// The folder holds four sheets; the filter lets three through.
const std::vector<std::string> scAll = {"a.png", "b.png", "c.png", "hidden.png"};
const std::vector<std::string> scFiltered = {"a.png", "b.png", "c.png"};

TEST_P(SheetLaunchOpen, OpensWhatTheTableSays)
{
    const OpenCase& row = GetParam();
    // The choice falls in this order: the requested name, the stored name if the full list has it,
    // the stored index into the filtered list, and, with nothing stored, the first filtered sheet.
    EXPECT_EQ(sheetToOpen(scAll, row.filtered, row.requested, row.stored), row.expected);
}

// StoredIndexPastTheList shows which list the index counts in: index 3 would be hidden.png in the
// full list, but the filtered one ends at 2, so nothing opens. A stored index of -1 also opens
// nothing rather than falling back to the first sheet.
INSTANTIATE_TEST_SUITE_P(
    Lists, SheetLaunchOpen,
    testing::Values(
        OpenCase{"AnotherFolderOpensItsFirst", scFiltered, "", std::nullopt, "a.png"},
        OpenCase{"AnotherFolderAllFilteredOut", {}, "", std::nullopt, ""},
        // The stored folder, by name while it has the sheet, filtered out or not.
        OpenCase{"StoredName", scFiltered, "", StoredSheet{"c.png", 0}, "c.png"},
        OpenCase{"StoredNameFilteredOut", scFiltered, "", StoredSheet{"hidden.png", 0},
                 "hidden.png"},
        OpenCase{"StoredNameGoneFallsBackToTheIndex", scFiltered, "", StoredSheet{"gone.png", 1},
                 "b.png"},
        OpenCase{"StoredIndexWithoutAName", scFiltered, "", StoredSheet{"", 2}, "c.png"},
        OpenCase{"StoredIndexPastTheList", scFiltered, "", StoredSheet{"", 3}, ""},
        OpenCase{"StoredNothing", scFiltered, "", StoredSheet{"", -1}, ""},
        // A sheet named on the command line wins, listed or not.
        OpenCase{"Requested", scFiltered, "b.png", std::nullopt, "b.png"},
        OpenCase{"RequestedOverStored", scFiltered, "b.png", StoredSheet{"c.png", 2}, "b.png"},
        OpenCase{"RequestedFilteredOut", scFiltered, "hidden.png", std::nullopt, "hidden.png"}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// --- on the real file system -----------------------------------------------------------------

class SheetLaunchInspect : public testing::Test
{
protected:
    // Builds a real tree for each test: a folder with one image, its archive, a text file, a pipe
    // and a link. The contents of hero.png are plain text, so these tests depend on its name and
    // file type, not on decoding it.
    SheetLaunchInspect()
    {
        std::string pattern = (fs::temp_directory_path() / "murvane-launch-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer, and pattern then holds the folder's real name.
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        // The temporary directory may itself be reached through a link. The tests compare resolved
        // paths with at(), so the root has to be resolved first.
        mRoot = fs::canonical(pattern);
        fs::create_directories(mRoot / "sheets");
        std::ofstream(mRoot / "sheets/hero.png") << "not decoded here";
        std::ofstream(mRoot / "notes.txt") << "plain text";
        // A pipe whose name passes the image filter, so only its file type can get it refused.
        mkfifo((mRoot / "pipe.png").c_str(), 0600);
        fs::create_symlink(mRoot / "sheets/hero.png", mRoot / "link.png");
        // Changing into the root first keeps the archive's entries relative, as sheets/hero.png.
        // The tests need a zip command on the PATH.
        const std::string zip = "cd '" + mRoot.string() + "' && zip -q -r sheets.zip sheets";
        if (std::system(zip.c_str()) != 0)
            throw std::runtime_error("zip failed");
    }
    ~SheetLaunchInspect() override
    {
        // The overload taking an error code reports failure without throwing a filesystem error;
        // an exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }

    std::string at(const std::string& relative) const { return (mRoot / relative).string(); }

    fs::path mRoot;
};

TEST_F(SheetLaunchInspect, ResolvesWhatThePathNames)
{
    // The trailing "./" must vanish: the request names the folder in its plain form, without the
    // dot or a closing slash.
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
    // The working directory belongs to the whole process. It is put back before the first ASSERT,
    // which could leave the test early, and before the destructor removes the folder it points
    // into.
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
    // The first two reasons are the system's own error texts, for a missing entry and for a path
    // that runs through a plain file. The empty path has a reason of its own, and the last two
    // rows end in the same refusal that decide() gives.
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
