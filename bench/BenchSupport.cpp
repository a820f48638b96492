/*
 * Starts other programs, observes them from outside and turns what they print into figures and
 * tables. Two ways of running a program live here: runCaptured waits for the end and returns the
 * output, while ChildProcess leaves the program running so that its window and memory can be
 * observed. A TitleWatch is made first, then the ChildProcess, and waitForTitle then follows X
 * events until the title appears, the child ends or time runs out. TempTree supplies the folder
 * the programs work in. Failures to set up a run are thrown as std::runtime_error, whereas
 * destructors clean up silently.
 */
#include "BenchSupport.hpp"
#include "support/WindowTitle.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace quelvo::bench
{

namespace fs = std::filesystem;

// The kernel's link gives the absolute path of the running program, whatever the working directory
// is and however it was called.
std::string selfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

std::vector<double> valuesOf(const std::string& output, const std::string& key)
{
    std::vector<double> values;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string name;
        double value = 0.0;
        // The whole first word must match, so "stallStep 0.004" is not counted under "stall".
        // Lines without a number in second place are skipped, which lets other output stand
        // between the figures.
        if (fields >> name >> value && name == key)
            values.push_back(value);
    }
    return values;
}

void printTextTable(const std::vector<std::string>& header, const std::vector<bool>& alignRight,
                    const std::vector<std::vector<std::string>>& rows)
{
    // The header sets the number of columns: extra cells in a row are dropped and missing ones
    // print as blanks. Widths count bytes, so columns line up for plain ASCII text.
    std::vector<std::size_t> widths(header.size(), 0);
    const auto widen = [&](const std::vector<std::string>& cells)
    {
        for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], cells[i].size());
    };
    widen(header);
    for (const auto& row : rows)
        widen(row);
    const auto print = [&](const std::vector<std::string>& cells)
    {
        std::string line;
        for (std::size_t i = 0; i < widths.size(); ++i)
        {
            const std::string text = i < cells.size() ? cells[i] : "";
            const std::string fill(widths[i] - std::min(widths[i], text.size()), ' ');
            const bool right = i < alignRight.size() && alignRight[i];
            line += (i == 0 ? "" : " | ") + (right ? fill + text : text + fill);
        }
        // Cuts the padding at the end of the line. For a line of blanks find_last_not_of returns
        // npos, and npos + 1 wraps to 0, which leaves an empty line.
        std::cout << line.substr(0, line.find_last_not_of(' ') + 1) << "\n";
    };
    print(header);
    std::string rule;
    // "-|-" is as wide as the " | " between cells, so the bars of the rule stand under those of
    // the header.
    for (std::size_t i = 0; i < widths.size(); ++i)
        rule += (i == 0 ? "" : "-|-") + std::string(widths[i], '-');
    std::cout << rule << "\n";
    for (const auto& row : rows)
        print(row);
    std::cout << std::flush;
}

void progress(const std::string& text)
{
    std::cerr << "bench: " << text << std::endl;
}

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Taken by value because the sort needs a copy of its own. For 3, 1, 10, 2 the sorted middle
// values are 2 and 3, so the result is 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    return (values[middle - 1] + values[middle]) / 2.0;
}

TempTree::TempTree(const std::string& assets)
{
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string;
    // afterwards it holds the folder's real name.
    std::string pattern = (fs::temp_directory_path() / "murvane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("bench: cannot make a temporary folder");
    mPath = pattern;
    std::error_code error;
    fs::copy(assets, mPath, fs::copy_options::recursive, error);
    if (error)
        throw std::runtime_error("bench: cannot copy " + assets + ": " + error.message());
    resetSettings("{}");
}

TempTree::~TempTree()
{
    std::error_code ignored;
    fs::remove_all(mPath, ignored);
}

void TempTree::write(const std::string& relative, const std::string& content) const
{
    const fs::path target = file(relative);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed open leaves the stream in a failed state that lasts, so this one check covers
    // opening, writing and flushing.
    if (!out.flush())
        throw std::runtime_error("bench: cannot write " + target.string());
}

void TempTree::resetSettings(const std::string& config) const
{
    // A file that is not there yet is the normal case on a first run, so the outcome of the
    // removals is not looked at.
    std::error_code ignored;
    fs::remove(file("json/imgui.json"), ignored);
    fs::remove(file("data/imgui.ini"), ignored);
    write("json/config.json", config);
}

namespace
{

// The pointers lead into the strings of `arguments`, which must outlive the result and stay
// unchanged. The closing null is how exec finds the end of the list.
std::vector<char*> argvOf(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

// The output is read to its end before the child is waited for. The other way round, a child that
// fills the pipe would block on writing while this process blocks on waiting.
std::string runCaptured(const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("bench: pipe failed");
    // What the child says on standard error (libraries' chatter) is only shown when it fails.
    FILE* errors = std::tmpfile();
    if (errors == nullptr)
        throw std::runtime_error("bench: tmpfile failed");
    // Built before the fork, so the child has no memory to allocate between fork and exec.
    std::vector<char*> argv = argvOf(arguments);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("bench: fork failed");
    if (pid == 0)
    {
        ::dup2(fileno(errors), STDERR_FILENO);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // The parent's copy of the write end is closed by now. While it stayed open, read would not
    // report the end of the output and the loop would hang.
    std::string output;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof(buffer));
        if (got > 0)
            output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::string errorText;
    // The child wrote through a duplicate of this descriptor, and duplicates share one file
    // position, so reading has to go back to the start.
    std::rewind(errors);
    for (int c = std::fgetc(errors); c != EOF; c = std::fgetc(errors))
        errorText.push_back(static_cast<char>(c));
    std::fclose(errors);
    // A child killed by a signal counts as failed too, and so does a program that could not be
    // started, which ends with 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::string command;
        for (const std::string& argument : arguments)
            command += argument + " ";
        throw std::runtime_error("bench: " + command + "failed:\n" + output + errorText);
    }
    return output;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::string& workingDirectory)
    : mPid(-1), mStartedAt(), mReaped(false)
{
    // Prepared before the clock is read, so this work is not counted as part of the program's
    // start.
    std::vector<char*> argv = argvOf(arguments);
    mStartedAt = Clock::now();
    mPid = ::fork();
    if (mPid < 0)
        throw std::runtime_error("bench: fork failed");
    if (mPid == 0)
    {
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0)
        {
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
        }
        // The folder changes before execv, so a relative program path would be looked up inside
        // the new folder. If either call fails the child exits at once, which the parent notices
        // through running().
        if (::chdir(workingDirectory.c_str()) != 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess()
{
    // Once reaped, the process number may belong to another process, so it must not be signalled
    // any more.
    if (!mReaped)
    {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
}

bool ChildProcess::running()
{
    if (mReaped)
        return false;
    // WNOHANG makes waitpid return 0 while the child still runs, so this asks without blocking.
    if (::waitpid(mPid, nullptr, WNOHANG) == mPid)
        mReaped = true;
    return !mReaped;
}

std::optional<long> ChildProcess::peakResidentKb() const
{
    std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
    std::string line;
    while (std::getline(status, line))
    {
        // The line looks like "VmHWM:   123456 kB". Past the six characters of the key, the
        // extraction skips the blanks and stops at the unit.
        if (line.rfind("VmHWM:", 0) == 0)
        {
            std::istringstream fields(line.substr(6));
            long kb = 0;
            if (fields >> kb)
                return kb;
        }
    }
    return std::nullopt;
}

namespace
{

// A window that vanished between two requests is not an error worth dying for.
int ignoreXError(Display*, XErrorEvent*)
{
    // Xlib's default handler would end the whole program; returning lets the benchmark go on.
    return 0;
}

} // namespace

TitleWatch::TitleWatch() : mDisplay(XOpenDisplay(nullptr)), mWindows(), mFirstWindowAt()
{
    if (mDisplay == nullptr)
        throw std::runtime_error("bench: cannot open the X display");
    XSetErrorHandler(ignoreXError);
    // Selected on the root window, this mask reports the creation of its direct children, which
    // are the top-level windows.
    XSelectInput(mDisplay, DefaultRootWindow(mDisplay), SubstructureNotifyMask);
    // Waits until the server has handled the selection, so a child started after the constructor
    // cannot create a window unnoticed.
    XSync(mDisplay, False);
}

TitleWatch::~TitleWatch()
{
    XCloseDisplay(mDisplay);
}

bool TitleWatch::hasTitle(unsigned long window, const std::string& title)
{
    return test::windowTitle(mDisplay, window) == title;
}

std::optional<Clock::time_point> TitleWatch::waitForTitle(const std::string& title,
                                                          ChildProcess& child, double timeout)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(timeout));
    const int connection = ConnectionNumber(mDisplay);
    while (Clock::now() < deadline)
    {
        // XPending also counts events that Xlib has already read into its own queue. The select
        // below sees just the socket, so the queue must be empty before sleeping there.
        while (XPending(mDisplay) > 0)
        {
            XEvent event;
            XNextEvent(mDisplay, &event);
            unsigned long changed = 0;
            if (event.type == CreateNotify)
            {
                // Followed before its title is read, so no later change can slip by.
                changed = event.xcreatewindow.window;
                if (!mFirstWindowAt)
                    mFirstWindowAt = Clock::now();
                XSelectInput(mDisplay, changed, PropertyChangeMask);
                mWindows.push_back(changed);
            }
            else if (event.type == PropertyNotify)
            {
                changed = event.xproperty.window;
            }
            // Checked on creation and on any property change, so it does not matter whether the
            // title was set before or after the window was first followed.
            if (changed != 0 && hasTitle(changed, title))
                return Clock::now();
        }
        // Asked after the queue is drained, so a title whose event has already arrived still
        // counts if the child ended since.
        if (!child.running())
            return std::nullopt;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(connection, &readable);
        // At most 20 ms of sleep, so the child's end and the deadline are noticed without any X
        // event. select may change both the set and the timeout, which is why they are built anew
        // each time round.
        timeval wait{0, 20000};
        ::select(connection + 1, &readable, nullptr, nullptr, &wait);
    }
    return std::nullopt;
}

} // namespace quelvo::bench
