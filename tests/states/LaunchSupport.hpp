#pragma once

// What the tests of the command line and the run-time tree need beyond the program harness: a
// copy of a checkout's layout (build/murvane beside assets/) in a temporary folder, and a plain
// start of the program without any X display, so that a start that opened a window would fail.

#include "support/ProgramHarness.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quelvo::test
{

namespace fs = std::filesystem;

inline std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText(const fs::path& file, const std::string& content)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

/// A temporary folder, removed with everything in it (kept when MURVANE_KEEP_TEST_DIRS is set).
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "murvane-cli-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder");
        mRoot = fs::canonical(pattern);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (std::getenv("MURVANE_KEEP_TEST_DIRS") == nullptr)
            fs::remove_all(mRoot, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& root() const { return mRoot; }
    fs::path operator/(const fs::path& relative) const { return mRoot / relative; }

private:
    fs::path mRoot;
};

/// Copies the run-time tree `from` to `to` without the files a run writes, as the harness does.
inline void copyRunTree(const fs::path& from, const fs::path& to)
{
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator();
         ++it)
    {
        const fs::path relative = fs::relative(it->path(), from);
        const bool userFile =
            (relative.parent_path() == "json" && relative.extension() == ".json") ||
            relative == fs::path("data") / "imgui.ini";
        if (userFile)
            continue;
        if (it->is_directory())
            fs::create_directories(to / relative);
        else if (it->is_regular_file())
            fs::copy_file(it->path(), to / relative);
    }
}

/// A checkout's layout in a temporary folder: the built program as build/murvane, a copy of its
/// run-time tree as assets/, and an empty work/ folder to start it from.
class CheckoutCopy
{
public:
    /// `withTree` false leaves assets/ out, so that nothing beside the program holds a tree.
    explicit CheckoutCopy(bool withTree = true)
    {
        fs::create_directories(mFolder / "build");
        fs::copy_file(defaultBinary(), binary());
        fs::permissions(binary(), fs::perms::owner_exec, fs::perm_options::add);
        fs::create_directories(work());
        if (withTree)
            copyRunTree(defaultAssets(), tree());
    }

    const fs::path& root() const { return mFolder.root(); }
    fs::path binary() const { return mFolder / "build" / "murvane"; }
    fs::path tree() const { return mFolder / "assets"; }
    fs::path work() const { return mFolder / "work"; }

private:
    ScratchFolder mFolder;
};

/// How a plain start ended and what it printed.
struct PlainRun
{
    int exitCode = -1; ///< when it exited by itself
    int signal = 0;    ///< the signal that ended it, or 0
    std::string out;
    std::string err;
};

/// Starts `binary` with `arguments` in `workDir` with no X display (DISPLAY and WAYLAND_DISPLAY
/// removed, `extra` added) and waits for it; one that has not ended after a minute is killed.
inline PlainRun runWithoutDisplay(const fs::path& binary, const std::vector<std::string>& arguments,
                                  const fs::path& workDir,
                                  const std::map<std::string, std::string>& extra = {})
{
    const ScratchFolder outputs;
    std::vector<std::string> argv = {binary.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && extra.count(name) == 0)
            environment.push_back(text);
    }
    for (const auto& [name, value] : extra)
        environment.push_back(name + "=" + value);
    std::vector<char*> argPointers;
    for (std::string& word : argv)
        argPointers.push_back(word.data());
    argPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (std::string& entry : environment)
        envPointers.push_back(entry.data());
    envPointers.push_back(nullptr);
    const std::string out = (outputs / "out").string();
    const std::string err = (outputs / "err").string();
    const std::string dir = workDir.string();

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
    {
        // Only async-signal-safe calls after fork.
        const int in = open("/dev/null", O_RDONLY);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || outFd < 0 || errFd < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 ||
            dup2(errFd, 2) < 0 || chdir(dir.c_str()) != 0)
            _exit(127);
        execve(argPointers[0], argPointers.data(), envPointers.data());
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PlainRun run;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    run.out = readText(outputs / "out");
    run.err = readText(outputs / "err");
    return run;
}

/// Every entry under `folder` with its kind, size and time: equal snapshots mean nothing changed.
inline std::map<std::string, std::string> snapshotOf(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        const fs::file_status status = entry.symlink_status();
        std::string facts = std::to_string(static_cast<int>(status.type()));
        if (fs::is_regular_file(status))
            facts += " " + std::to_string(entry.file_size()) + " " +
                     std::to_string(entry.last_write_time().time_since_epoch().count());
        entries[fs::relative(entry.path(), folder).string()] = facts;
    }
    return entries;
}

} // namespace quelvo::test
