#pragma once

// What the benchmark's parts share: temporary run-time trees, child processes, the X
// display the children open their windows on, and medians.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace quelvo::bench
{

using Clock = std::chrono::steady_clock;

/// This executable's path, for starting it again as a child case.
std::string selfPath();

/// Every number that follows `key` at the start of a line of `output` ("key 1.5").
std::vector<double> valuesOf(const std::string& output, const std::string& key);

/// Prints `rows` under `header` as a text table on standard output: columns as wide as their
/// widest cell, separated by " | ", a dashed line under the header; the columns whose
/// `alignRight` entry is true are aligned right.
void printTextTable(const std::vector<std::string>& header, const std::vector<bool>& alignRight,
                    const std::vector<std::vector<std::string>>& rows);

/// Reports progress on standard error; the table goes to standard output.
void progress(const std::string& text);

/// Seconds between two points of the steady clock.
double secondsBetween(Clock::time_point from, Clock::time_point to);

/// The middle value of `values` (the mean of the two middle ones for an even count); NaN for
/// none. `values` is left unchanged.
double median(std::vector<double> values);

/// A copy of the built run-time tree in a fresh temporary folder, without the settings a
/// previous run may have left there, so every run starts like a first start. The folder goes
/// with everything in it when the object does.
class TempTree
{
public:
    /// Copies `assets` into a new folder under the system's temporary folder. Throws
    /// std::runtime_error when the tree cannot be made.
    explicit TempTree(const std::string& assets);
    ~TempTree();

    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& path() const { return mPath; }

    /// `relative` inside the tree.
    std::string file(const std::string& relative) const { return mPath + "/" + relative; }

    /// Writes `content` to `relative`, making folders as needed. Throws std::runtime_error on
    /// failure.
    void write(const std::string& relative, const std::string& content) const;

    /// Writes json/config.json and removes what the previous run wrote beside it (the style
    /// file and the UI's window layout), so the next run starts from `config` alone.
    void resetSettings(const std::string& config) const;

private:
    std::string mPath;
};

/// Runs `arguments` (the program first, looked up in PATH without a slash) with its standard
/// output captured, and waits for it.
/// Returns the output; throws std::runtime_error when it cannot start or does not exit with 0.
std::string runCaptured(const std::vector<std::string>& arguments);

/// A child process started in a folder, its output discarded; killed and reaped when the
/// object goes.
class ChildProcess
{
public:
    /// Starts `arguments` (the program first) in `workingDirectory`. Throws std::runtime_error
    /// when it cannot start.
    ChildProcess(const std::vector<std::string>& arguments, const std::string& workingDirectory);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return mPid; }

    /// When the process was started, taken right before it was forked.
    Clock::time_point startedAt() const { return mStartedAt; }

    /// True while the process has not ended (reaps it when it has).
    bool running();

    /// Peak resident memory of the process so far in kB (VmHWM), or nothing once it has ended.
    std::optional<long> peakResidentKb() const;

private:
    pid_t mPid;
    Clock::time_point mStartedAt;
    bool mReaped;
};

/// Watches the X display for a top-level window to take a given title: every window created
/// from now on is followed, so a title set at any moment after construction is seen as soon as
/// the X server has it.
class TitleWatch
{
public:
    /// Opens the display named by DISPLAY. Throws std::runtime_error when it cannot.
    TitleWatch();
    ~TitleWatch();

    TitleWatch(const TitleWatch&) = delete;
    TitleWatch& operator=(const TitleWatch&) = delete;

    /// Waits until a window created since construction has the title `title`, or `child` has ended,
    /// or `timeout` seconds have passed. Returns the moment the title was seen, or nothing.
    std::optional<Clock::time_point> waitForTitle(const std::string& title, ChildProcess& child,
                                                  double timeout);

    /// When the first top-level window was created since construction, if one was seen.
    std::optional<Clock::time_point> firstWindowAt() const { return mFirstWindowAt; }

private:
    bool hasTitle(unsigned long window, const std::string& title);

    Display* mDisplay;
    std::vector<unsigned long> mWindows;
    std::optional<Clock::time_point> mFirstWindowAt;
};

} // namespace quelvo::bench
