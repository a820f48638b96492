/*
 * Runs a child program with posix_spawn and gathers what it prints through a pipe that is read
 * without blocking. The constructor either sets mPid and mPipe together or leaves both at -1 with
 * the reason in mProblem. After that poll drains the pipe first and reaps the child second, and
 * the destructor ends a child that poll has not reaped.
 */
#include "framework/ChildOutput.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quelvo
{

ChildOutput::ChildOutput(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
    {
        mProblem = "no program to run";
        return;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
    {
        mProblem = std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicate on descriptor 1 does not carry close-on-exec, so it survives into the program
    // while the pipe's original ends close themselves.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, read could not report end of file, even after the child
    // exits.
    close(ends[1]);
    if (spawned != 0)
    {
        close(ends[0]);
        // posix_spawn returns its error number instead of setting errno.
        mProblem = std::strerror(spawned);
        return;
    }
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    mPipe = ends[0];
    mPid = pid;
}

ChildOutput::~ChildOutput()
{
    if (mPipe >= 0)
        close(mPipe);
    if (mPid > 0)
    {
        // A dialog left open when the window closes goes with it.
        ::kill(mPid, SIGTERM);
        int status = 0;
        while (waitpid(mPid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
}

std::optional<ChildOutput::Result> ChildOutput::poll()
{
    if (mPid <= 0)
        return std::nullopt;
    char buffer[4096];
    while (!mOutputClosed)
    {
        const ssize_t got = read(mPipe, buffer, sizeof buffer);
        if (got > 0)
            mOutput.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
            mOutputClosed = true;
        else if (errno == EAGAIN)
            return std::nullopt;
    }
    int status = 0;
    // A child can close its output and still run; mOutputClosed then sends later polls straight
    // here.
    const pid_t ended = waitpid(mPid, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR))
        return std::nullopt;
    close(mPipe);
    mPipe = -1;
    mPid = -1;
    Result result;
    result.output = std::move(mOutput);
    result.status = ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace quelvo
