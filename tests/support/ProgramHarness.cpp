/*
 * Runs the program in a throwaway copy of its run-time tree, on a virtual display and with its
 * output in files. The constructor builds the tree, start() launches the program once, and the
 * destructor stops the process, closes the display and removes the folder, in that order. mPid and
 * mStatus carry the state between the methods: a positive mPid means started, and a set mStatus
 * means the process has been collected and its pid must not be signalled or waited for again.
 */
#include "support/ProgramHarness.hpp"

#include "support/ChildProcess.hpp"
#include "support/VirtualDisplay.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quelvo::test
{

namespace fs = std::filesystem;

namespace
{

// Its mere presence keeps the folders; the value is not looked at.
const char* const scKeepDirsVariable = "MURVANE_KEEP_TEST_DIRS";

} // namespace

// ------------------------------------------------------------------------------------------
// Free helpers.

bool waitFor(const std::function<bool()>& condition, Milliseconds timeout, Milliseconds interval)
{
    const auto deadline = SteadyClock::now() + timeout;
    while (SteadyClock::now() < deadline)
    {
        if (condition())
            return true;
        sleepFor(interval);
    }
    // One last look, so that a condition met during the final sleep still counts and a zero
    // timeout checks once.
    return condition();
}

// Compares each channel by itself, limit included, and ignores alpha: with a tolerance of 10, red
// 220 matches 230 but not 231.
bool colorNear(sf::Color a, sf::Color b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

bool sameRegion(const sf::Image& a, const sf::Image& b, const sf::IntRect& region)
{
    // The region has to lie inside both images, as getPixel does not check its coordinates. An
    // empty region counts as equal.
    for (int y = region.top; y < region.top + region.height; ++y)
        for (int x = region.left; x < region.left + region.width; ++x)
            if (a.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) !=
                b.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)))
                return false;
    return true;
}

fs::path defaultBinary()
{
#ifdef MURVANE_BINARY
    return MURVANE_BINARY;
#else
    // A run given this empty path throws in start().
    return {};
#endif
}

fs::path defaultAssets()
{
#ifdef MURVANE_ASSETS
    return MURVANE_ASSETS;
#else
    // With an empty assets path the constructor copies nothing and the tree starts out empty.
    return {};
#endif
}

// ------------------------------------------------------------------------------------------
// ProgramRun

ProgramRun::ProgramRun(ProgramOptions options) : mOptions(std::move(options))
{
    // mkdtemp replaces the six X in place, so the pattern has to be a writable string.
    std::string pattern = (fs::temp_directory_path() / "murvane-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    mDir = pattern;
    mRoot = mDir / "tree";
    // The destructor does not run when a constructor throws, so the folder is removed here.
    try
    {
        fs::create_directories(mRoot);
        if (!mOptions.assets.empty())
        {
            if (!fs::is_directory(mOptions.assets))
                throw std::runtime_error("no run-time tree at " + mOptions.assets.string());
            // Linked directories are entered and copied as real ones. A directory is visited
            // before its contents, so the target folder exists by the time a file is copied.
            for (auto it = fs::recursive_directory_iterator(
                     mOptions.assets, fs::directory_options::follow_directory_symlink);
                 it != fs::recursive_directory_iterator(); ++it)
            {
                const fs::path relative = fs::relative(it->path(), mOptions.assets);
                // json/a.json is a user file, json/sub/a.json is not: the parent has to be exactly
                // "json".
                const bool userFile =
                    (relative.parent_path() == "json" && relative.extension() == ".json") ||
                    relative == fs::path("data") / "imgui.ini";
                if (mOptions.skipUserFiles && userFile)
                    continue;
                if (it->is_directory())
                    fs::create_directories(mRoot / relative);
                else if (it->is_regular_file())
                    fs::copy_file(it->path(), mRoot / relative,
                                  fs::copy_options::overwrite_existing);
            }
        }
    }
    catch (...)
    {
        std::error_code ignored;
        fs::remove_all(mDir, ignored);
        throw;
    }
}

ProgramRun::~ProgramRun()
{
    try
    {
        // The negative pid reaches the whole process group, including children the program
        // started; the second call aims at the program itself. Skipped once the status is known,
        // since the system may have given the pid to another process.
        if (mPid > 0 && !mStatus)
        {
            ::kill(-mPid, SIGKILL);
            ::kill(mPid, SIGKILL);
            // Blocks until the killed process is collected, so that no zombie stays behind.
            reap(0);
        }
        // Goes after the program that draws on it and before the folder that holds its log.
        mDisplay.reset();
        if (std::getenv(scKeepDirsVariable) == nullptr)
        {
            std::error_code ignored;
            fs::remove_all(mDir, ignored);
        }
    }
    catch (...)
    {
        // A destructor that throws would end the whole test binary.
    }
}

fs::path ProgramRun::path(const fs::path& relative) const
{
    return mRoot / relative;
}

void ProgramRun::writeFile(const fs::path& relative, const std::string& content) const
{
    const fs::path target = path(relative);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
}

void ProgramRun::copyFile(const fs::path& source, const fs::path& relative) const
{
    const fs::path target = path(relative);
    fs::create_directories(target.parent_path());
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
}

void ProgramRun::removePath(const fs::path& relative) const
{
    fs::remove_all(path(relative));
}

std::optional<std::string> ProgramRun::readFile(const fs::path& relative) const
{
    // A file that cannot be opened gives nothing, while an empty file gives an empty string.
    std::ifstream in(path(relative), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ProgramRun::exists(const fs::path& relative) const
{
    return fs::exists(path(relative));
}

void ProgramRun::start()
{
    // mPid keeps its value after the program ends, so one object serves for one launch.
    if (mPid > 0)
        throw std::runtime_error("the program was already started");
    if (access(mOptions.binary.c_str(), X_OK) != 0)
        throw std::runtime_error("no program to run at '" + mOptions.binary.string() + "'");

    // This configures OpenAL Soft: the wave driver writes the sound to audioFile(), the null
    // driver discards it.
    const fs::path audioConfig = mDir / "alsoft.conf";
    std::ofstream(audioConfig) << "[general]\ndrivers=" << (mOptions.captureAudio ? "wave" : "null")
                               << "\nfrequency=44100\nchannels=stereo\nsample-type=int16\n"
                               << "[wave]\nfile=" << audioFile().string() << "\n";

    // Comes before the launch, because the child's environment needs the display's name.
    mDisplay =
        std::make_unique<VirtualDisplay>(mDir / "xvfb.log", mOptions.screen.x, mOptions.screen.y);

    std::map<std::string, std::string> variables;
    for (const std::string& entry : currentEnvironment())
    {
        // Splits at the first '=', so "A=b=c" gives the name A and the value "b=c".
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos)
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    variables.erase("WAYLAND_DISPLAY");
    variables.erase("XAUTHORITY");
    variables["ALSOFT_CONF"] = audioConfig.string();
    // This variable would override the driver chosen in the configuration file.
    variables.erase("ALSOFT_DRIVERS");
    for (const auto& [name, value] : mOptions.environment)
        variables[name] = value;
    // Set after the caller's variables, so that they cannot send the program to another display.
    variables["DISPLAY"] = mDisplay->name();
    std::vector<std::string> environment;
    for (const auto& [name, value] : variables)
        environment.push_back(name + "=" + value);

    // Made absolute because the child enters mRoot before exec, where a relative path would be
    // looked up from the wrong place.
    std::vector<std::string> argv = {fs::absolute(mOptions.binary).string()};
    argv.insert(argv.end(), mOptions.arguments.begin(), mOptions.arguments.end());
    mPid = spawnProcess(argv, environment, mRoot, mDir / "stdout.txt", mDir / "stderr.txt");
}

// Collects the exit status once: 0 for `options` blocks until the process ends, WNOHANG only
// looks.
void ProgramRun::reap(int options)
{
    if (mPid <= 0 || mStatus)
        return;
    int status = 0;
    pid_t done = 0;
    do
        done = waitpid(mPid, &status, options);
    while (done < 0 && errno == EINTR);
    // A result of 0 means still running and leaves mStatus unset. An error stores a default
    // status, so that later calls do not wait again.
    if (done == mPid)
        mStatus = statusFromWait(status);
    else if (done < 0)
        mStatus = ExitStatus{};
}

bool ProgramRun::alive() const
{
    if (mPid <= 0 || mStatus)
        return false;
    // Looks without reaping, so that the exit status stays for waitForExit().
    siginfo_t info{};
    // With WNOHANG the call also succeeds when nothing has ended; si_pid then stays 0, which marks
    // the process as alive.
    return waitid(P_PID, static_cast<id_t>(mPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// Unlike alive(), this collects the status of a process that has ended.
bool ProgramRun::running()
{
    reap(WNOHANG);
    return mPid > 0 && !mStatus;
}

std::string ProgramRun::displayName() const
{
    return mDisplay ? mDisplay->name() : std::string();
}

// Gives the stored status on repeated calls and a default one if nothing was started. On timeout
// the whole group is killed and the result is marked timedOut.
ExitStatus ProgramRun::waitForExit(Milliseconds timeout)
{
    if (mPid <= 0)
        return ExitStatus{};
    if (mStatus)
        return *mStatus;
    if (const std::optional<int> status = waitForPid(mPid, timeout))
    {
        mStatus = statusFromWait(*status);
        return *mStatus;
    }
    ::kill(-mPid, SIGKILL);
    ::kill(mPid, SIGKILL);
    reap(0);
    if (mStatus)
        mStatus->timedOut = true;
    return mStatus ? *mStatus : ExitStatus{true, -1, SIGKILL};
}

// Signals the program alone, not its group. running() collects an ended process first, so its pid
// is not signalled.
void ProgramRun::kill(int signal)
{
    if (!running())
        return;
    ::kill(mPid, signal);
    // SIGKILL cannot be caught, so the blocking wait comes to an end; after other signals the
    // caller uses waitForExit().
    if (signal == SIGKILL)
        reap(0);
}

std::string ProgramRun::standardOutput() const
{
    return readWholeFile(mDir / "stdout.txt");
}

std::string ProgramRun::standardError() const
{
    return readWholeFile(mDir / "stderr.txt");
}

bool ProgramRun::waitForOutput(const std::string& text, Milliseconds timeout) const
{
    // Each poll reads the whole output again, so text printed before the call counts too.
    return waitFor([&] { return standardOutput().find(text) != std::string::npos; }, timeout);
}

fs::path ProgramRun::audioFile() const
{
    return mDir / "audio.wav";
}

} // namespace quelvo::test
