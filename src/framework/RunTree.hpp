#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvo::runTree
{

// Where the program finds its run-time tree (the fonts, sounds, textures and
// layouts it reads by relative paths) and where it runs. These functions
// decide from facts handed in and touch nothing; RunTreeSetup gathers the
// facts and carries the decision out.

/// Where a tree was found, which decides where the program writes.
enum class Origin
{
    WorkingDirectory, ///< the caller's working directory, written in place
    BesideExecutable, ///< a checkout's assets/ beside build/, written in place
    Installed         ///< <prefix>/share/murvane: never written
};

/// One place a tree is looked for.
struct Place
{
    std::filesystem::path path;
    Origin origin;
};

/// What the search needs to know, gathered by the caller.
struct Facts
{
    std::filesystem::path workingDirectory; ///< absolute
    std::filesystem::path executable;       ///< absolute, or empty when unknown
    /// From the executable's folder to a checkout's tree ("../assets").
    std::filesystem::path checkoutRelative;
    /// From the executable's folder to an installed tree ("../share/murvane").
    std::filesystem::path installedRelative;
    /// The installed tree at the compiled-in prefix (absolute).
    std::filesystem::path installed;
    std::string configHome; ///< $XDG_CONFIG_HOME, empty when unset
    std::string home;       ///< the user's home folder, empty when unknown
};

/// The decision.
struct Choice
{
    std::filesystem::path tree; ///< the run-time tree found
    Origin origin;
    /// Where the program runs: the tree itself, or for an installed tree the
    /// per-user folder, which is empty when there is none to be had.
    std::filesystem::path workingDirectory;
};

/// The places looked at, in order: the working directory, the checkout's
/// tree beside the executable, the installed tree beside it (an install
/// moved or staged with DESTDIR), the installed tree at the compiled-in
/// prefix. Paths are normalised lexically; those relative to an unknown
/// executable are left out, and a place already listed is not listed again.
std::vector<Place> candidates(const Facts& facts);

/// The first candidate for which `holdsTree` is true, or nothing. A
/// candidate that is one of the installed places counts as installed
/// wherever it was met, so that starting inside the installed tree never
/// writes into it.
std::optional<Choice> choose(const Facts& facts,
                             const std::function<bool(const std::filesystem::path&)>& holdsTree);

/// The per-user folder: "$XDG_CONFIG_HOME/murvane" when `configHome` is an
/// absolute path (the base directory rules ignore a relative one), else
/// "<home>/.config/murvane" when `home` is absolute, else empty.
std::filesystem::path userFolder(const std::string& configHome, const std::string& home);

/// One step that makes the per-user folder a tree to run in.
struct Step
{
    enum class Kind
    {
        Folder,   ///< make the folder `target`
        CopyOnce, ///< copy `source` to `target` unless `target` exists
        Link      ///< make `target` a symbolic link to `source`
    };
    Kind kind;
    std::filesystem::path target;
    std::filesystem::path source;
};

/// The steps that make `user` a tree over the installed `tree`, whose
/// top-level entries are `entries`: json/ and data/ are the user's own
/// folders, where the program writes its settings, the style and the UI's
/// layout; data/layouts.json starts as a copy of the installed one and is
/// then the user's to edit; every other entry is a link to the tree's, so
/// that every relative path of the program, the stored default folder
/// "textures/examples" included, reaches the installed files.
std::vector<Step> userFolderPlan(const std::filesystem::path& tree,
                                 const std::filesystem::path& user,
                                 const std::vector<std::string>& entries);

/// The line a fatal error at start adds to its report: "Run-time tree:
/// <tree>", followed for an installed tree by ", settings in <folder>".
std::string describe(const Choice& choice);

/// The report when no candidate holds a tree, naming them all.
std::string noTreeMessage(const std::vector<Place>& looked);

} // namespace quelvo::runTree
