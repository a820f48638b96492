// Where the program finds its run-time tree and where it runs: the choice from facts (pure
// tables), and the per-user folder the file-system side makes over an installed tree.
#include "framework/RunTree.hpp"
#include "framework/RunTreeSetup.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelvo::runTree
{
namespace
{

namespace fs = std::filesystem;

// --- the choice --------------------------------------------------------------------------------

/// A checkout at /src whose program is started from /home/u/work, built for /usr/local.
Facts checkoutFacts()
{
    // The two relative paths are resolved against the folder of the executable, not the working
    // directory: /src/build with "../assets" gives /src/assets, and with "../share/murvane" gives
    // /src/share/murvane. No configHome is set, so the user folder comes from home.
    Facts facts;
    facts.workingDirectory = "/home/u/work";
    facts.executable = "/src/build/murvane";
    facts.checkoutRelative = "../assets";
    facts.installedRelative = "../share/murvane";
    facts.installed = "/usr/local/share/murvane";
    facts.home = "/home/u";
    return facts;
}

struct ChoiceCase
{
    const char* name;
    // Adjusts the checkout facts for one row; a null function leaves them as they are.
    std::function<void(Facts&)> change;
    std::set<std::string> trees; ///< the places that hold a tree
    // Holds nullopt when no place is expected to be chosen.
    std::optional<Choice> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ChoiceCase& row, std::ostream* out)
{
    *out << row.name;
}

// The user folder that follows from home being /home/u while configHome is empty.
const char* const scUserFolder = "/home/u/.config/murvane";

class RunTreeChoice : public testing::TestWithParam<ChoiceCase>
{
};

TEST_P(RunTreeChoice, TakesTheFirstPlaceThatHoldsATree)
{
    const ChoiceCase& row = GetParam();
    // Each row starts from a fresh copy, so a change made for one row cannot reach another.
    Facts facts = checkoutFacts();
    if (row.change)
        row.change(facts);
    // Records every path the predicate is asked about, in order, to show where the search stops.
    // The disk is not touched: a place holds a tree exactly when its text is in the row's set.
    std::vector<std::string> asked;
    const std::optional<Choice> choice = choose(facts,
                                                [&](const fs::path& place)
                                                {
                                                    asked.push_back(place.string());
                                                    return row.trees.count(place.string()) > 0;
                                                });
    // This has to be an ASSERT, since the lines below dereference both optionals. When both are
    // empty the row is done.
    ASSERT_EQ(choice.has_value(), row.expected.has_value());
    if (!choice)
        return;
    EXPECT_EQ(choice->tree, row.expected->tree);
    EXPECT_EQ(choice->origin, row.expected->origin);
    EXPECT_EQ(choice->workingDirectory, row.expected->workingDirectory);
    // Nothing past the chosen place is looked at.
    EXPECT_EQ(asked.back(), choice->tree.string());
}

// Rows that list several trees prove the priority, because dropping the winner from the set hands
// the choice to the next place. A tree used in place is also the working directory, while an
// installed tree is paired with the user folder. The last argument turns the row names into test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Places, RunTreeChoice,
    testing::Values(
        ChoiceCase{"WorkingDirectoryFirst",
                   nullptr,
                   {"/home/u/work", "/src/assets", "/usr/local/share/murvane"},
                   Choice{"/home/u/work", Origin::WorkingDirectory, "/home/u/work"}},
        ChoiceCase{"CheckoutBesideTheExecutable",
                   nullptr,
                   {"/src/assets", "/usr/local/share/murvane"},
                   Choice{"/src/assets", Origin::BesideExecutable, "/src/assets"}},
        ChoiceCase{"InstalledAtTheCompiledPrefix",
                   nullptr,
                   {"/usr/local/share/murvane"},
                   Choice{"/usr/local/share/murvane", Origin::Installed, scUserFolder}},
        ChoiceCase{"InstallStagedElsewhere",
                   [](Facts& facts) { facts.executable = "/tmp/stage/usr/bin/murvane"; },
                   {"/tmp/stage/usr/share/murvane", "/usr/local/share/murvane"},
                   Choice{"/tmp/stage/usr/share/murvane", Origin::Installed, scUserFolder}},
        ChoiceCase{"StartedInsideTheInstalledTree",
                   [](Facts& facts)
                   {
                       // Here the working directory is itself the installed tree, written with a
                       // closing slash. It must count as Installed and not as WorkingDirectory, or
                       // the program would run inside the shared tree instead of the user folder.
                       // The expected path has no slash at its end.
                       facts.workingDirectory = "/usr/local/share/murvane/";
                       facts.executable = "/usr/local/bin/murvane";
                   },
                   {"/usr/local/share/murvane"},
                   Choice{"/usr/local/share/murvane", Origin::Installed, scUserFolder}},
        ChoiceCase{"StartedInsideAStagedTreeThroughDots",
                   [](Facts& facts)
                   {
                       // Taking out "." and "murvane/.." leaves /opt/m/share/murvane, the same
                       // path that /opt/m/bin with "../share/murvane" gives. The two spellings
                       // must be recognised as one place for the origin to be Installed.
                       facts.workingDirectory = "/opt/m/share/./murvane/../murvane";
                       facts.executable = "/opt/m/bin/murvane";
                   },
                   {"/opt/m/share/murvane"},
                   Choice{"/opt/m/share/murvane", Origin::Installed, scUserFolder}},
        ChoiceCase{"ConfigHomeTakesTheUserFolder",
                   [](Facts& facts) { facts.configHome = "/cfg/"; },
                   {"/usr/local/share/murvane"},
                   Choice{"/usr/local/share/murvane", Origin::Installed, "/cfg/murvane"}},
        ChoiceCase{"NoHomeLeavesTheUserFolderEmpty",
                   [](Facts& facts) { facts.home.clear(); },
                   {"/usr/local/share/murvane"},
                   Choice{"/usr/local/share/murvane", Origin::Installed, ""}},
        ChoiceCase{"NoHomeDoesNotMatterInPlace",
                   [](Facts& facts) { facts.home.clear(); },
                   {"/src/assets"},
                   Choice{"/src/assets", Origin::BesideExecutable, "/src/assets"}},
        ChoiceCase{"UnknownExecutableSkipsItsPlaces",
                   [](Facts& facts) { facts.executable.clear(); },
                   {"/src/assets", "/usr/local/share/murvane"},
                   Choice{"/usr/local/share/murvane", Origin::Installed, scUserFolder}},
        ChoiceCase{"NoTree", nullptr, {}, std::nullopt}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(RunTreeCandidates, ListsEachPlaceOnceInOrder)
{
    Facts facts = checkoutFacts();
    std::vector<std::string> listed;
    for (const Place& place : candidates(facts))
        listed.push_back(place.path.string());
    // The order is the search order: working directory, the two places relative to the executable,
    // then the compiled prefix.
    EXPECT_EQ(listed, (std::vector<std::string>{"/home/u/work", "/src/assets", "/src/share/murvane",
                                                "/usr/local/share/murvane"}));

    // Installed at the compiled prefix, the place beside the executable is the same one.
    facts.executable = "/usr/local/bin/murvane";
    // From /usr/local/bin, "../share/murvane" leads to the compiled prefix itself. The four places
    // of the checkout shrink to three, and the shared one is listed once, as Installed.
    const std::vector<Place> places = candidates(facts);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[1].path, "/usr/local/assets");
    EXPECT_EQ(places[2].path, "/usr/local/share/murvane");
    EXPECT_EQ(places[2].origin, Origin::Installed);
}

TEST(RunTreeUserFolder, FollowsTheBaseDirectoryRules)
{
    // Each row is configHome, home and the expected folder. A relative configHome is ignored in
    // favour of home, and a relative or empty home gives an empty result, so the folder never
    // depends on where the program was started.
    const std::vector<std::tuple<std::string, std::string, std::string>> rows = {
        {"/cfg", "/home/u", "/cfg/murvane"},
        {"", "/home/u", "/home/u/.config/murvane"},
        {"relative/cfg", "/home/u/", "/home/u/.config/murvane"},
        {"", "", ""},
        {"", "relative-home", ""},
    };
    for (const auto& [configHome, home, expected] : rows)
        EXPECT_EQ(userFolder(configHome, home), expected) << configHome << " | " << home;
}

TEST(RunTreeUserFolder, PlanKeepsSettingsAndLayoutsOwnAndLinksTheRest)
{
    // The names stand for the entries of the tree. "json" and "data" must become real folders, so
    // they get no link; "..", the empty name and "a/b" are not plain entry names and are dropped;
    // the second "fonts" adds nothing.
    const std::vector<Step> steps = userFolderPlan(
        "/t", "/u", {"textures", "json", "fonts", "data", "audio", "..", "", "a/b", "fonts"});
    std::vector<std::string> described;
    for (const Step& step : steps)
    {
        const char* kind = step.kind == Step::Kind::Folder     ? "folder "
                           : step.kind == Step::Kind::CopyOnce ? "copy "
                                                               : "link ";
        described.push_back(kind + step.target.string() +
                            (step.source.empty() ? "" : " <- " + step.source.string()));
    }
    // The order of the steps matters: /u comes before what lies in it, and /u/data before the file
    // copied there. The links follow sorted by name, whatever order the entries came in.
    EXPECT_EQ(described,
              (std::vector<std::string>{"folder /u", "folder /u/json", "folder /u/data",
                                        "copy /u/data/layouts.json <- /t/data/layouts.json",
                                        "link /u/audio <- /t/audio", "link /u/fonts <- /t/fonts",
                                        "link /u/textures <- /t/textures"}));
}

TEST(RunTreeReport, NamesTheTreeAndTheSettingsFolder)
{
    // A tree used in place is reported by its path alone; the installed one below also names the
    // separate folder that takes the settings.
    EXPECT_EQ(describe({"/src/assets", Origin::BesideExecutable, "/src/assets"}),
              "Run-time tree: /src/assets");
    EXPECT_EQ(describe({"/usr/share/murvane", Origin::Installed, "/home/u/.config/murvane"}),
              "Run-time tree: /usr/share/murvane, settings in /home/u/.config/murvane");
    EXPECT_EQ(noTreeMessage(candidates(checkoutFacts())),
              "no run-time tree (a folder with fonts/ and textures/) in /home/u/work, "
              "/src/assets, /src/share/murvane, /usr/local/share/murvane");
}

// --- the file-system side ----------------------------------------------------------------------

class Scratch
{
public:
    // Makes a folder of its own for each object, so tests running side by side do not meet.
    // mkdtemp replaces the six X characters in place, which is why it gets the string's writable
    // buffer, and mRoot is set from the changed text afterwards.
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "murvane-tree-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        mRoot = pattern;
    }
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    // remove_all deletes symbolic links without following them, so what they point to is left
    // alone.
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    // A copy would delete the same folder when it goes, while the first object still uses it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Pass relative paths only: joining an absolute path would replace mRoot and lead out of the
    // scratch folder.
    fs::path operator/(const fs::path& relative) const { return mRoot / relative; }

    // Creates the missing parent folders first, so writing an empty file is also the short way to
    // make a folder. Links along the path are followed, so writing below a linked folder changes
    // the folder it points to.
    void write(const fs::path& relative, const std::string& content) const
    {
        fs::create_directories((mRoot / relative).parent_path());
        std::ofstream(mRoot / relative, std::ios::binary) << content;
    }

    // A file that cannot be opened reads as an empty string, so compare against text that is not
    // empty when the file's presence matters.
    std::string read(const fs::path& relative) const
    {
        std::ifstream in(mRoot / relative, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    fs::path mRoot;
};

/// Every entry under `folder` with its kind, size and time, to show that nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    // The iterator does not descend into linked folders by default, so only entries of the tree
    // itself are recorded.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        // Asks about the entry itself; the plain status would describe the target of a link and
        // hide that a file had been swapped for one.
        const auto status = entry.symlink_status();
        std::string facts = std::to_string(static_cast<int>(status.type()));
        // Size and time are taken for regular files only. A folder's contents show anyway, since
        // each added or removed entry changes the keys of the map.
        if (fs::is_regular_file(status))
            facts += " " + std::to_string(entry.file_size()) + " " +
                     std::to_string(entry.last_write_time().time_since_epoch().count());
        entries[fs::relative(entry.path(), folder).string()] = facts;
    }
    return entries;
}

TEST(RunTreeHolds, NeedsTheFontsAndTexturesFolders)
{
    Scratch scratch;
    scratch.write("whole/fonts/a.ttf", "");
    scratch.write("whole/textures/a.png", "");
    // A tree whose layout file is missing is still a tree: its run reports the file.
    scratch.write("noLayouts/fonts/a.ttf", "");
    scratch.write("noLayouts/textures/a.png", "");
    scratch.write("noFonts/data/layouts.json", "{}");
    scratch.write("noFonts/textures/a.png", "");
    // Here "textures" is a plain file. Having the right name is not enough, it must be a folder.
    scratch.write("texturesFile/fonts/a.ttf", "");
    scratch.write("texturesFile/textures", "");
    // A link to a whole tree must be accepted like the tree itself.
    fs::create_directory_symlink(scratch / "whole", scratch / "linked");
    EXPECT_TRUE(holdsTree(scratch / "whole"));
    EXPECT_TRUE(holdsTree(scratch / "linked"));
    EXPECT_TRUE(holdsTree(scratch / "noLayouts"));
    EXPECT_FALSE(holdsTree(scratch / "noFonts"));
    EXPECT_FALSE(holdsTree(scratch / "texturesFile"));
    EXPECT_FALSE(holdsTree(scratch / "missing"));
    EXPECT_FALSE(holdsTree(""));
}

TEST(RunTreeUserFolder, IsMadeOverTheInstalledTreeWithoutWritingIt)
{
    Scratch scratch;
    const fs::path tree = scratch / "share/murvane";
    scratch.write("share/murvane/data/layouts.json", "installed layouts");
    scratch.write("share/murvane/textures/examples/a.png", "png");
    scratch.write("share/murvane/fonts/f.ttf", "font");
    scratch.write("share/murvane/audio/sfx/s.wav", "wav");
    // Taken before the first start and compared after the second, so one comparison covers both
    // runs.
    const std::map<std::string, std::string> before = snapshot(tree);
    const fs::path user = scratch / "config/murvane";

    prepareUserFolder(tree, user);
    // symlink_status does not follow links, so these checks fail if "json" or "data" were linked.
    // A link there would send the user's settings into the installed tree.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(user / "json")));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(user / "data")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(user / "data/layouts.json")));
    EXPECT_EQ(scratch.read("config/murvane/data/layouts.json"), "installed layouts");
    for (const char* entry : {"textures", "fonts", "audio"})
    {
        ASSERT_TRUE(fs::is_symlink(user / entry)) << entry;
        EXPECT_EQ(fs::read_symlink(user / entry), tree / entry);
    }
    // Reading through the link reaches a file two levels down, so linking the top entries is
    // enough.
    EXPECT_EQ(scratch.read("config/murvane/textures/examples/a.png"), "png");
    // Only what the plan names: no temporary copy is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(user / "data"), fs::directory_iterator()), 1);

    // The next start keeps the user's own layouts and folders and mends its links.
    scratch.write("config/murvane/data/layouts.json", "edited layouts");
    fs::remove(user / "fonts");
    // The target does not exist. A dangling link is still an entry in the way and has to be
    // replaced, not just detected as missing.
    fs::create_directory_symlink(scratch / "elsewhere", user / "fonts");
    // The link must go before the write below. With it in place, mine.wav would be created inside
    // the installed tree. A real folder of the user's own then stands where a link was, and the
    // second start must leave it alone.
    fs::remove(user / "audio");
    scratch.write("config/murvane/audio/mine.wav", "mine");
    // Nothing stands in for this link, so the second start has to create it again.
    fs::remove(user / "textures");
    prepareUserFolder(tree, user);
    EXPECT_EQ(scratch.read("config/murvane/data/layouts.json"), "edited layouts");
    EXPECT_EQ(fs::read_symlink(user / "fonts"), tree / "fonts");
    EXPECT_EQ(fs::read_symlink(user / "textures"), tree / "textures");
    EXPECT_FALSE(fs::is_symlink(user / "audio"));
    EXPECT_EQ(scratch.read("config/murvane/audio/mine.wav"), "mine");

    EXPECT_EQ(snapshot(tree), before);
}

TEST(RunTreeUserFolder, AFileInTheWayIsReportedByName)
{
    Scratch scratch;
    scratch.write("tree/data/layouts.json", "{}");
    scratch.write("tree/textures/a.png", "");
    // The parent of the wanted folder is a regular file, so no folder can be created below it.
    scratch.write("config", "a file where the folder belongs");
    try
    {
        prepareUserFolder(scratch / "tree", scratch / "config/murvane");
        // FAIL returns from the test and throws nothing, so the handler below does not see it.
        FAIL() << "a file in the way was not reported";
    }
    catch (const std::runtime_error& error)
    {
        // Errors of std::filesystem derive from std::runtime_error and would be caught here as
        // well, so the test insists on the path in the message.
        EXPECT_NE(std::string(error.what()).find((scratch / "config/murvane").string()),
                  std::string::npos)
            << error.what();
    }
}

TEST(RunTreeEnter, RefusesAnInstalledTreeWithoutAUserFolder)
{
    // The working directory belongs to the whole process. The refusal must come before any change
    // of folder, or later tests would run somewhere else.
    const fs::path before = fs::current_path();
    EXPECT_THROW(enter({"/usr/local/share/murvane", Origin::Installed, ""}), std::runtime_error);
    EXPECT_EQ(fs::current_path(), before);
}

} // namespace
} // namespace quelvo::runTree
