#pragma once

// The harness's child processes: starting one in a group of its own that dies with the test
// process, waiting for it, and reading what it left in files.

#include "support/ProgramHarness.hpp"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quelvo::test
{

using SteadyClock = std::chrono::steady_clock;

/// Stands for a process that was reaped elsewhere, whose status is lost.
constexpr int scLostStatus = -1;

/// The descriptor number a child gets its extra descriptor under (the first after the standard
/// ones).
constexpr int scPassedFd = 3;

void sleepFor(Milliseconds duration);

/// The whole content of `file`; empty when it cannot be read.
std::string readWholeFile(const std::filesystem::path& file);

/// Waits up to `timeout` for `pid` to end; returns its wait status (scLostStatus when it was
/// reaped elsewhere), or nothing on timeout.
std::optional<int> waitForPid(pid_t pid, Milliseconds timeout);

/// Starts `argv` as a new process group with `environment`, in `workDir`, its output in the two
/// files. `passedFd` is handed to the child as its descriptor scPassedFd; no other descriptor of
/// the test process reaches it. The child dies with the test process, so nothing
/// outlives a crashed test. Throws when the process cannot be made.
pid_t spawnProcess(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment,
                   const std::filesystem::path& workDir, const std::filesystem::path& outFile,
                   const std::filesystem::path& errFile, int passedFd = -1);

/// The test process's environment, one "NAME=value" entry each.
std::vector<std::string> currentEnvironment();

/// How a process with wait status `status` ended.
ExitStatus statusFromWait(int status);

} // namespace quelvo::test
