/*
 * Decides which tree the program uses and where it runs, by path arithmetic alone. choose walks
 * the list from candidates, asks the caller's predicate about each place and, for an installed
 * tree, takes the working directory from userFolder. userFolderPlan lists the steps that let that
 * folder stand in for the tree, and describe and noTreeMessage word the outcome.
 */
#include "framework/RunTree.hpp"

#include <algorithm>

namespace quelvo::runTree
{

namespace fs = std::filesystem;

namespace
{

// The two folders of a tree that the program writes into.
const char* const scSettingsFolder = "json";
const char* const scDataFolder = "data";
const char* const scLayoutsFile = "layouts.json";

/// `path` without "." and ".." steps and without a trailing separator.
fs::path normal(const fs::path& path)
{
    fs::path result = path.lexically_normal();
    // A normalised "/a/b/" still ends in a separator and so has no filename; its parent is "/a/b".
    // Without this step the two spellings would compare unequal and be listed as two places.
    if (!result.has_filename() && result != result.root_path())
        result = result.parent_path();
    return result;
}

} // namespace

std::vector<Place> candidates(const Facts& facts)
{
    std::vector<Place> places;
    const auto add = [&places](const fs::path& path, Origin origin)
    {
        const fs::path place = normal(path);
        const auto same = std::find_if(places.begin(), places.end(),
                                       [&](const Place& listed) { return listed.path == place; });
        // A repeated place keeps its first position but can still turn Installed. Started inside
        // /usr/share/murvane, with that also the installed path, the list has the folder first and
        // marked Installed, so choose does not run the program in it.
        if (same == places.end())
            places.push_back({place, origin});
        else if (origin == Origin::Installed)
            same->origin = Origin::Installed;
    };

    add(facts.workingDirectory, Origin::WorkingDirectory);
    if (!facts.executable.empty())
    {
        const fs::path folder = facts.executable.parent_path();
        // For /src/build/murvane the folder is /src/build, and "../assets" normalises to
        // /src/assets.
        add(folder / facts.checkoutRelative, Origin::BesideExecutable);
        add(folder / facts.installedRelative, Origin::Installed);
    }
    add(facts.installed, Origin::Installed);
    return places;
}

std::optional<Choice> choose(const Facts& facts,
                             const std::function<bool(const fs::path&)>& holdsTree)
{
    for (const Place& place : candidates(facts))
    {
        if (!holdsTree(place.path))
            continue;
        const fs::path workingDirectory = place.origin == Origin::Installed
                                              ? userFolder(facts.configHome, facts.home)
                                              : place.path;
        return Choice{place.path, place.origin, workingDirectory};
    }
    return std::nullopt;
}

fs::path userFolder(const std::string& configHome, const std::string& home)
{
    if (fs::path(configHome).is_absolute())
        return normal(fs::path(configHome) / "murvane");
    if (fs::path(home).is_absolute())
        return normal(fs::path(home) / ".config" / "murvane");
    // enter takes an empty path as having no folder and throws before it makes anything.
    return {};
}

std::vector<Step> userFolderPlan(const fs::path& tree, const fs::path& user,
                                 const std::vector<std::string>& entries)
{
    // The steps are carried out in this order: data/ must exist before the layout file is copied
    // into it.
    std::vector<Step> steps = {
        {Step::Kind::Folder, user, {}},
        {Step::Kind::Folder, user / scSettingsFolder, {}},
        {Step::Kind::Folder, user / scDataFolder, {}},
        {Step::Kind::CopyOnce, user / scDataFolder / scLayoutsFile,
         tree / scDataFolder / scLayoutsFile},
    };
    std::vector<std::string> linked = entries;
    // unique drops only neighbouring repeats, so the names are sorted first. This also makes the
    // plan independent of the order in which the folder was listed.
    std::sort(linked.begin(), linked.end());
    linked.erase(std::unique(linked.begin(), linked.end()), linked.end());
    for (const std::string& entry : linked)
    {
        // Only plain names: an entry can never lead the link out of the folder.
        const bool plainName =
            !entry.empty() && entry != "." && entry != ".." && entry.find('/') == std::string::npos;
        if (plainName && entry != scSettingsFolder && entry != scDataFolder)
            steps.push_back({Step::Kind::Link, user / entry, tree / entry});
    }
    return steps;
}

std::string describe(const Choice& choice)
{
    std::string line = "Run-time tree: " + choice.tree.string();
    if (choice.origin == Origin::Installed)
        line += ", settings in " + choice.workingDirectory.string();
    return line;
}

std::string noTreeMessage(const std::vector<Place>& looked)
{
    std::string message = "no run-time tree (a folder with fonts/ and textures/) in ";
    for (std::size_t i = 0; i < looked.size(); ++i)
        message += (i == 0 ? "" : ", ") + looked[i].path.string();
    return message;
}

} // namespace quelvo::runTree
