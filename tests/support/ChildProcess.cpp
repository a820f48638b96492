/*
 * Starts a child by fork and exec with its output sent to files, polls for its end, and turns the
 * raw wait status into an ExitStatus. The pid from spawnProcess goes to waitForPid, and the status
 * that returns goes to statusFromWait. The functions share no state; a reaped pid must not be
 * waited for again, as its status can be collected once.
 */
#include "support/ChildProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quelvo::test
{

namespace fs = std::filesystem;

void sleepFor(Milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

std::string readWholeFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<int> waitForPid(pid_t pid, Milliseconds timeout)
{
    const auto deadline = SteadyClock::now() + timeout;
    while (true)
    {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        // No further poll can succeed after an error such as ECHILD, so the status counts as lost;
        // an interrupted call just goes round again.
        if (done < 0 && errno != EINTR)
            return scLostStatus;
        // Checked after the poll, so a zero timeout still looks once.
        if (SteadyClock::now() >= deadline)
            return std::nullopt;
        sleepFor(Milliseconds(10));
    }
}

pid_t spawnProcess(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment, const fs::path& workDir,
                   const fs::path& outFile, const fs::path& errFile, int passedFd)
{
    // Everything the child needs is built before fork: after it only async-signal-safe calls.
    std::vector<char*> argPointers;
    // The pointers borrow the strings of `argv`, and exec needs the list to end in a null pointer.
    for (const std::string& arg : argv)
        argPointers.push_back(const_cast<char*>(arg.c_str()));
    argPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (const std::string& entry : environment)
        envPointers.push_back(const_cast<char*>(entry.c_str()));
    envPointers.push_back(nullptr);
    const std::string dir = workDir.string();
    const std::string out = outFile.string();
    const std::string err = errFile.string();
    // Taken before fork, so that the child can tell whether its parent is still the same.
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
    if (pid == 0)
    {
        // Parent and child both set the group, so it exists whichever of them runs first.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal will come; a changed parent
        // pid shows that case.
        if (getppid() != parent)
            _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // One shared descriptor means one shared file offset, so the two streams do not overwrite
        // each other.
        const int errFd =
            err == out ? outFd : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || outFd < 0 || errFd < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 ||
            dup2(errFd, 2) < 0)
            _exit(127);
        if (passedFd >= 0 && dup2(passedFd, scPassedFd) < 0)
            _exit(127);
        // With a passed descriptor closing starts at 4, otherwise at 3.
        const int firstToClose = passedFd >= 0 ? scPassedFd + 1 : scPassedFd;
        // The loop stands in where the kernel refuses close_range.
        if (close_range(static_cast<unsigned>(firstToClose), ~0u, 0) != 0)
            for (int fd = firstToClose; fd < 4096; ++fd)
                close(fd);
        if (chdir(dir.c_str()) != 0)
        {
            const char message[] = "harness: cannot enter the working directory\n";
            (void)!write(2, message, sizeof(message) - 1);
            _exit(127);
        }
        // Returns only on failure; descriptor 2 is already the error file, so the message lands
        // there.
        execvpe(argPointers[0], argPointers.data(), envPointers.data());
        const char message[] = "harness: cannot execute the program\n";
        (void)!write(2, message, sizeof(message) - 1);
        _exit(127);
    }
    setpgid(pid, pid);
    return pid;
}

std::vector<std::string> currentEnvironment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

ExitStatus statusFromWait(int status)
{
    ExitStatus result;
    // Handled before the macros, which expect a status that waitpid filled in.
    if (status == scLostStatus)
        return result;
    // An exit with 3 gives exitCode 3; a death by SIGKILL gives signal 9.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

} // namespace quelvo::test
