#pragma once

#include <SFML/System/NonCopyable.hpp>

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace quelvo
{

/// Another program run beside the window, whose standard output is collected
/// without ever waiting for it: the loop asks each step whether it has
/// finished. Its standard input is empty and its errors are discarded, so a
/// normal session stays quiet.
class ChildOutput : private sf::NonCopyable
{
public:
    /// How the program ended and what it wrote.
    struct Result
    {
        std::string output;
        /// The exit status, or -1 when it did not exit by itself (a signal).
        int status = -1;
    };

    /// Starts `arguments` (the program's path first). When it cannot start,
    /// isRunning() is false and problem() says why.
    explicit ChildOutput(const std::vector<std::string>& arguments);

    /// Ends a program that still runs (SIGTERM) and waits for it.
    ~ChildOutput();

    /// Reads what is waiting without blocking; the result once the program
    /// has ended and its output is closed, else nothing. Returns the result
    /// once.
    std::optional<Result> poll();

    bool isRunning() const { return mPid > 0; }

    /// Why the program could not be started, or empty.
    const std::string& problem() const { return mProblem; }

private:
    pid_t mPid = -1;
    int mPipe = -1;
    bool mOutputClosed = false;
    std::string mOutput;
    std::string mProblem;
};

} // namespace quelvo
