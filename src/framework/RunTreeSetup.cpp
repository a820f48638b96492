/*
 * Does the file-system work around the search: gatherFacts reads the process, the environment and
 * the account database, holdsTree tests one folder, and enter carries out a choice. For an
 * installed tree enter first calls prepareUserFolder, which lists the tree and performs each
 * planned step through makeFolder, copyOnce or link; only then does it change directory. Steps
 * already done are left alone, so each start can repeat the whole plan. A step that fails throws
 * std::runtime_error and ends the preparation.
 */
#include "framework/RunTreeSetup.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#if !defined(MURVANE_INSTALLED_TREE) || !defined(MURVANE_INSTALLED_RELATIVE)
#error "the build must name the installed tree and its place from the installed executable"
#endif

namespace quelvo::runTree
{

namespace fs = std::filesystem;

namespace
{

// In a checkout the program is build/murvane and its tree assets/.
const char* const scCheckoutRelative = "../assets";

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string accountHome()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr)
        return {};
    // The directory name lies in buffer, so it is copied into the returned string before the
    // buffer goes. An account record too large for the buffer makes getpwuid_r fail, which gives
    // an empty home.
    return found->pw_dir;
}

void makeFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    // The folder's presence decides, not the error code, so a folder that was there already
    // passes, whoever made it.
    if (!fs::is_directory(folder))
        throw std::runtime_error("cannot make the folder " + folder.string() +
                                 (error ? ": " + error.message() : ": a file is in the way"));
}

void copyOnce(const fs::path& source, const fs::path& target)
{
    // symlink_status looks at the target itself, so even a link that leads nowhere counts as
    // existing and is not replaced.
    if (fs::exists(fs::symlink_status(target)))
        return;
    // The process id keeps two programs starting together off each other's temporary file. Being
    // beside the target, as in layouts.json.4711.tmp, lets the rename put the whole file in place
    // at once.
    const fs::path temporary = target.string() + "." + std::to_string(getpid()) + ".tmp";
    std::error_code error;
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(temporary, target, error);
    if (error)
    {
        // A second error code, so that the clean-up does not overwrite the one reported below.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw std::runtime_error("cannot copy " + source.string() + " to " + target.string() +
                                 ": " + error.message());
    }
}

bool linksTo(const fs::path& link, const fs::path& source)
{
    std::error_code error;
    // Compares the path stored in the link, not the file it finally reaches, so another spelling
    // of the same place counts as a different link.
    return fs::is_symlink(fs::symlink_status(link, error)) &&
           fs::read_symlink(link, error) == source && !error;
}

void link(const fs::path& source, const fs::path& target)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    if (linksTo(target, source))
        return;
    if (fs::is_symlink(status))
        fs::remove(target, error);
    else if (fs::exists(status))
        return;
    // This call sets error afresh, so a remove that failed above shows up only as a link that
    // cannot be made.
    fs::create_symlink(source, target, error);
    // Another copy of the program starting at the same moment may have made it.
    if (error && !linksTo(target, source))
        throw std::runtime_error("cannot link " + target.string() + " to " + source.string() +
                                 ": " + error.message());
}

} // namespace

Facts gatherFacts()
{
    Facts facts;
    std::error_code error;
    // On failure this is an empty path, which still becomes a candidate but is turned down by
    // holdsTree.
    facts.workingDirectory = fs::current_path(error);
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // When the link cannot be read the executable stays empty, and candidates then leaves out both
    // places beside it.
    if (!error)
        facts.executable = executable;
    facts.checkoutRelative = scCheckoutRelative;
    facts.installedRelative = MURVANE_INSTALLED_RELATIVE;
    facts.installed = MURVANE_INSTALLED_TREE;
    facts.configHome = environmentValue("XDG_CONFIG_HOME");
    facts.home = environmentValue("HOME");
    if (facts.home.empty())
        facts.home = accountHome();
    return facts;
}

bool holdsTree(const fs::path& folder)
{
    std::error_code error;
    // The shipped folders mark a tree, not the layout file: a tree whose
    // layout file is missing is still the tree, and its run ends with the
    // report that names the file, rather than going on somewhere else.
    return !folder.empty() && fs::is_directory(folder / "fonts", error) &&
           fs::is_directory(folder / "textures", error);
}

void prepareUserFolder(const fs::path& tree, const fs::path& user)
{
    std::vector<std::string> entries;
    std::error_code error;
    // The overloads that take error do not throw; a failure ends the loop. The check after it
    // keeps a partly read list from becoming a plan with links left out.
    for (fs::directory_iterator entry(tree, error), end; !error && entry != end;
         entry.increment(error))
        entries.push_back(entry->path().filename().string());
    if (error)
        throw std::runtime_error("cannot list " + tree.string() + ": " + error.message());

    for (const Step& step : userFolderPlan(tree, user, entries))
    {
        switch (step.kind)
        {
        case Step::Kind::Folder:
            makeFolder(step.target);
            break;
        case Step::Kind::CopyOnce:
            copyOnce(step.source, step.target);
            break;
        case Step::Kind::Link:
            link(step.source, step.target);
            break;
        }
    }
}

void enter(const Choice& choice)
{
    if (choice.workingDirectory.empty())
        throw std::runtime_error(
            "no per-user folder for the settings: neither XDG_CONFIG_HOME nor HOME names one");
    if (choice.origin == Origin::Installed)
        prepareUserFolder(choice.tree, choice.workingDirectory);
    std::error_code error;
    fs::current_path(choice.workingDirectory, error);
    if (error)
        throw std::runtime_error("cannot enter " + choice.workingDirectory.string() + ": " +
                                 error.message());
}

} // namespace quelvo::runTree
