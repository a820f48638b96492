#include "support/ProgramHarness.hpp"
#include "support/WindowTitle.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/damagewire.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace quelvo::test
{

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace
{

const Milliseconds scServerStartTimeout(30000);
const Milliseconds scServerStopTimeout(10000);
const Milliseconds scSettleTimeout(10000);
// A fixed step of the program (1/60 s, rounded up), and a margin for the first one.
const Milliseconds scStepTime(17);
const Milliseconds scStepMargin(23);
// Steps to allow per typed character: key down, text and key up may each take a UI frame.
const int scStepsPerCharacter = 3;
// Used instead of counting frames when the X server cannot report drawing.
const Milliseconds scFrameFallback(100);
const char* const scKeepDirsVariable = "MURVANE_KEEP_TEST_DIRS";

// Xlib reports protocol errors through one process-wide handler; the default one exits.
// Ours records the error so that the call that caused it can fail instead.
std::atomic<int> sLastXError{0};

int recordXError(Display*, XErrorEvent* event)
{
    sLastXError = event->error_code;
    return 0;
}

/// Runs `action` and reports whether the X server refused any part of it.
template <typename Action> bool trapXErrors(Display* display, Action&& action)
{
    XSync(display, False);
    sLastXError = 0;
    action();
    XSync(display, False);
    return sLastXError == 0;
}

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

// Stands for a process that was reaped elsewhere, whose status is lost.
const int scLostStatus = -1;

/// Waits up to `timeout` for `pid` to end; returns its wait status, or nothing on timeout.
std::optional<int> waitForPid(pid_t pid, Milliseconds timeout)
{
    const auto deadline = SteadyClock::now() + timeout;
    while (true)
    {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return scLostStatus;
        if (SteadyClock::now() >= deadline)
            return std::nullopt;
        sleepFor(Milliseconds(10));
    }
}

// The descriptor number a child gets its extra descriptor under (the first after the standard
// ones).
const int scPassedFd = 3;

/// Starts `argv` as a new process group with `environment`, in `workDir`, its output in the two
/// files. `passedFd` is handed to the child as its descriptor scPassedFd; no other descriptor of
/// the test process reaches it. The child dies with the test process, so nothing
/// outlives a crashed test. Throws when the process cannot be made.
pid_t spawnProcess(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment, const fs::path& workDir,
                   const fs::path& outFile, const fs::path& errFile, int passedFd = -1)
{
    // Everything the child needs is built before fork: after it only async-signal-safe calls.
    std::vector<char*> argPointers;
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
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed: " + std::string(std::strerror(errno)));
    if (pid == 0)
    {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd =
            err == out ? outFd : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || outFd < 0 || errFd < 0 || dup2(in, 0) < 0 || dup2(outFd, 1) < 0 ||
            dup2(errFd, 2) < 0)
            _exit(127);
        if (passedFd >= 0 && dup2(passedFd, scPassedFd) < 0)
            _exit(127);
        const int firstToClose = passedFd >= 0 ? scPassedFd + 1 : scPassedFd;
        if (close_range(static_cast<unsigned>(firstToClose), ~0u, 0) != 0)
            for (int fd = firstToClose; fd < 4096; ++fd)
                close(fd);
        if (chdir(dir.c_str()) != 0)
        {
            const char message[] = "harness: cannot enter the working directory\n";
            (void)!write(2, message, sizeof(message) - 1);
            _exit(127);
        }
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
    if (status == scLostStatus)
        return result;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

// The DAMAGE extension tells when the program has drawn into its window, which is how the
// harness counts presented frames. Its library comes with Mesa, its headers often do not, so
// the few calls needed are looked up at run time.
struct DamageLibrary
{
    using QueryExtension = Bool (*)(Display*, int*, int*);
    using Create = XID (*)(Display*, Drawable, int);
    using Subtract = void (*)(Display*, XID, XID, XID);
    using Destroy = void (*)(Display*, XID);

    QueryExtension queryExtension = nullptr;
    Create create = nullptr;
    Subtract subtract = nullptr;
    Destroy destroy = nullptr;

    static const DamageLibrary& get()
    {
        static const DamageLibrary library = load();
        return library;
    }

    bool usable() const { return queryExtension && create && subtract && destroy; }

private:
    static DamageLibrary load()
    {
        DamageLibrary library;
        void* handle = dlopen("libXdamage.so.1", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return library;
        library.queryExtension =
            reinterpret_cast<QueryExtension>(dlsym(handle, "XDamageQueryExtension"));
        library.create = reinterpret_cast<Create>(dlsym(handle, "XDamageCreate"));
        library.subtract = reinterpret_cast<Subtract>(dlsym(handle, "XDamageSubtract"));
        library.destroy = reinterpret_cast<Destroy>(dlsym(handle, "XDamageDestroy"));
        return library;
    }
};

std::uint32_t readLittle(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

/// Decodes UTF-8 into code points; a malformed byte stands for itself.
std::vector<std::uint32_t> decodeUtf8(const std::string& text)
{
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 1;
        if (length == 1 || i + static_cast<std::size_t>(length) > text.size())
        {
            points.push_back(lead);
            ++i;
            continue;
        }
        std::uint32_t point = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            point = (point << 6) |
                    (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

KeySym keySymForCodePoint(std::uint32_t point)
{
    if (point == '\n' || point == '\r')
        return XK_Return;
    if (point == '\t')
        return XK_Tab;
    if ((point >= 0x20 && point <= 0x7E) || (point >= 0xA0 && point <= 0xFF))
        return point;
    return 0x01000000 + point;
}

} // namespace

// ------------------------------------------------------------------------------------------
// VirtualDisplay: one Xvfb and the harness's own connection to it.

class VirtualDisplay
{
public:
    /// Starts Xvfb on a free display number and connects to it. Throws when it cannot.
    explicit VirtualDisplay(const fs::path& logFile)
    {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        // Xvfb picks the first free display number itself (guarded by its lock files) and
        // writes it to the pipe once it accepts connections, so parallel tests never collide.
        const std::vector<std::string> argv = {
            "Xvfb",      "-displayfd", std::to_string(scPassedFd),
            "-screen",   "0",          "1280x720x24",
            "-nolisten", "tcp",        "-noreset"};
        try
        {
            mServer = spawnProcess(argv, currentEnvironment(), fs::current_path(), logFile, logFile,
                                   pipeFds[1]);
        }
        catch (...)
        {
            close(pipeFds[0]);
            close(pipeFds[1]);
            throw;
        }
        close(pipeFds[1]);
        std::string number;
        const auto deadline = SteadyClock::now() + scServerStartTimeout;
        bool done = false;
        while (!done && SteadyClock::now() < deadline)
        {
            pollfd poller{pipeFds[0], POLLIN, 0};
            if (poll(&poller, 1, 100) <= 0)
                continue;
            char c = 0;
            const ssize_t got = read(pipeFds[0], &c, 1);
            if (got <= 0 || c == '\n')
                done = true;
            else
                number += c;
        }
        close(pipeFds[0]);
        if (number.empty())
        {
            stopServer();
            throw std::runtime_error("Xvfb did not start: " + readWholeFile(logFile));
        }
        mName = ":" + number;
        mDisplay = XOpenDisplay(mName.c_str());
        if (mDisplay == nullptr)
        {
            stopServer();
            throw std::runtime_error("cannot connect to Xvfb on " + mName);
        }
        XSetErrorHandler(recordXError);
        // Held keys must not repeat: the harness decides how long a key is down.
        XAutoRepeatOff(mDisplay);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(mDisplay, &eventBase, &errorBase, &major, &minor))
        {
            disconnect();
            throw std::runtime_error("Xvfb has no XTEST extension");
        }
        const DamageLibrary& damage = DamageLibrary::get();
        if (damage.usable() && damage.queryExtension(mDisplay, &eventBase, &errorBase))
            mDamageEvent = eventBase + XDamageNotify;
        XSync(mDisplay, False);
    }

    ~VirtualDisplay() { disconnect(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return mName; }
    Display* display() const { return mDisplay; }
    Window root() const { return DefaultRootWindow(mDisplay); }

    Atom atom(const char* name) const { return XInternAtom(mDisplay, name, False); }

    /// The window's title as UTF-8, empty when it has none or is gone.
    std::string title(Window window) const
    {
        std::string text;
        trapXErrors(mDisplay, [&] { text = windowTitle(mDisplay, window); });
        return text;
    }

    /// The window's _NET_WM_PID, or 0 when it has none.
    pid_t windowPid(Window window) const
    {
        pid_t pid = 0;
        trapXErrors(mDisplay,
                    [&]
                    {
                        Atom type = None;
                        int format = 0;
                        unsigned long count = 0, remaining = 0;
                        unsigned char* data = nullptr;
                        if (XGetWindowProperty(mDisplay, window, atom("_NET_WM_PID"), 0, 1, False,
                                               XA_CARDINAL, &type, &format, &count, &remaining,
                                               &data) == Success &&
                            data != nullptr)
                        {
                            if (format == 32 && count == 1)
                                pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
                            XFree(data);
                        }
                    });
        return pid;
    }

    /// The first top-level window whose title starts with `prefix` and that, if it names its
    /// process, belongs to `pid`; 0 when there is none yet.
    Window findWindow(const std::string& prefix, pid_t pid) const
    {
        Window found = 0;
        trapXErrors(
            mDisplay,
            [&]
            {
                Window rootReturn = 0, parent = 0;
                Window* children = nullptr;
                unsigned count = 0;
                if (XQueryTree(mDisplay, root(), &rootReturn, &parent, &children, &count) == 0)
                    return;
                for (unsigned i = 0; i < count && found == 0; ++i)
                {
                    const pid_t owner = windowPid(children[i]);
                    if (title(children[i]).rfind(prefix, 0) == 0 && (owner == 0 || owner == pid))
                        found = children[i];
                }
                if (children != nullptr)
                    XFree(children);
            });
        return found;
    }

    std::optional<XWindowAttributes> attributes(Window window) const
    {
        XWindowAttributes result{};
        Status status = 0;
        if (!trapXErrors(mDisplay,
                         [&] { status = XGetWindowAttributes(mDisplay, window, &result); }) ||
            status == 0)
            return std::nullopt;
        return result;
    }

    /// Starts counting the window's presented frames.
    void watchDrawing(Window window)
    {
        const DamageLibrary& damage = DamageLibrary::get();
        if (mDamageEvent < 0 || mDamage != 0)
            return;
        trapXErrors(mDisplay,
                    [&] { mDamage = damage.create(mDisplay, window, XDamageReportNonEmpty); });
    }

    bool countsFrames() const { return mDamage != 0; }

    /// Waits for `count` drawings into the watched window that the server made after this call
    /// (after `cause`, when given, which runs once the drawings so far are counted out); gives up
    /// early when `alive` turns false.
    bool waitForFrames(int count, Milliseconds timeout, const std::function<bool()>& alive,
                       const std::function<void()>& cause = {})
    {
        if (!countsFrames())
        {
            if (cause)
                cause();
            sleepFor(scFrameFallback * count);
            return true;
        }
        XSync(mDisplay, False);
        drainDamage();
        if (cause)
            cause();
        int seen = 0;
        const auto deadline = SteadyClock::now() + timeout;
        while (seen < count)
        {
            const auto left =
                std::chrono::duration_cast<Milliseconds>(deadline - SteadyClock::now()).count();
            if (left <= 0 || !alive())
                return false;
            pollfd poller{ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&poller, 1, static_cast<int>(std::min<long long>(left, 50)));
            seen += drainDamage();
        }
        return true;
    }

    /// Counts the drawings into the watched window over `period`; -1 when frames cannot be
    /// counted here.
    int countFrames(Milliseconds period)
    {
        if (!countsFrames())
            return -1;
        XSync(mDisplay, False);
        drainDamage();
        int seen = 0;
        const auto deadline = SteadyClock::now() + period;
        for (;;)
        {
            const auto left =
                std::chrono::duration_cast<Milliseconds>(deadline - SteadyClock::now()).count();
            if (left <= 0)
                break;
            pollfd poller{ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&poller, 1, static_cast<int>(std::min<long long>(left, 50)));
            seen += drainDamage();
        }
        return seen;
    }

    /// Tells every client listening for it that `window` was uncovered, as the server does
    /// when another window moves away; nothing on the screen changes.
    void expose(Window window, const sf::Vector2u& size)
    {
        XEvent event{};
        event.xexpose.type = Expose;
        event.xexpose.display = mDisplay;
        event.xexpose.window = window;
        event.xexpose.width = static_cast<int>(size.x);
        event.xexpose.height = static_cast<int>(size.y);
        trapXErrors(mDisplay, [&] { XSendEvent(mDisplay, window, False, ExposureMask, &event); });
        XSync(mDisplay, False);
    }

    void flush() const { XSync(mDisplay, False); }

private:
    /// Handles queued events; returns how many told of new drawing, and re-arms the report.
    int drainDamage()
    {
        int frames = 0;
        while (XPending(mDisplay) > 0)
        {
            XEvent event;
            XNextEvent(mDisplay, &event);
            if (event.type == mDamageEvent)
            {
                ++frames;
                DamageLibrary::get().subtract(mDisplay, mDamage, None, None);
            }
        }
        return frames;
    }

    void disconnect()
    {
        if (mDisplay != nullptr)
        {
            // The connection must go before the server: Xlib ends the process when its server
            // vanishes under an open connection.
            if (mDamage != 0)
                trapXErrors(mDisplay, [&] { DamageLibrary::get().destroy(mDisplay, mDamage); });
            XCloseDisplay(mDisplay);
            mDisplay = nullptr;
        }
        stopServer();
    }

    void stopServer()
    {
        if (mServer <= 0)
            return;
        ::kill(mServer, SIGTERM);
        if (!waitForPid(mServer, scServerStopTimeout))
        {
            ::kill(mServer, SIGKILL);
            waitForPid(mServer, scServerStopTimeout);
        }
        mServer = -1;
    }

    pid_t mServer = -1;
    std::string mName;
    Display* mDisplay = nullptr;
    int mDamageEvent = -1;
    XID mDamage = 0;
};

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
    return condition();
}

bool colorNear(sf::Color a, sf::Color b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

fs::path defaultBinary()
{
#ifdef MURVANE_BINARY
    return MURVANE_BINARY;
#else
    return {};
#endif
}

fs::path defaultAssets()
{
#ifdef MURVANE_ASSETS
    return MURVANE_ASSETS;
#else
    return {};
#endif
}

float WaveData::peak(double fromSeconds, double toSeconds) const
{
    if (channels == 0 || sampleRate == 0)
        return 0.f;
    const auto clampFrame = [this](double seconds)
    {
        const double frame = std::floor(seconds * sampleRate);
        return static_cast<std::size_t>(std::clamp(frame, 0.0, static_cast<double>(frames())));
    };
    float result = 0.f;
    for (std::size_t i = clampFrame(fromSeconds) * channels; i < clampFrame(toSeconds) * channels;
         ++i)
        result = std::max(result, std::abs(samples[i]));
    return result;
}

std::optional<double> WaveData::firstSoundAt(float threshold) const
{
    if (sampleRate == 0)
        return std::nullopt;
    const double block = 0.01;
    const double length = static_cast<double>(frames()) / sampleRate;
    for (double start = 0.0; start < length; start += block)
        if (peak(start, start + block) > threshold)
            return start;
    return std::nullopt;
}

std::optional<WaveData> readWave(const fs::path& file)
{
    const std::string bytes = readWholeFile(file);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    unsigned format = 0, bits = 0;
    WaveData wave;
    std::size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        const std::string id = bytes.substr(at, 4);
        std::size_t size = readLittle(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + size <= bytes.size())
        {
            format = readLittle(bytes, body, 2);
            wave.channels = readLittle(bytes, body + 2, 2);
            wave.sampleRate = readLittle(bytes, body + 4, 4);
            bits = readLittle(bytes, body + 14, 2);
            if (format == 0xFFFE && size >= 26)
                format = readLittle(bytes, body + 24, 2);
        }
        else if (id == "data")
        {
            // A writer that never got to close its file leaves the size unset.
            if (size == 0 || size == 0xFFFFFFFFu || body + size > bytes.size())
                size = bytes.size() - body;
            if (wave.channels == 0 || (format != 1 && format != 3) || bits % 8 != 0 || bits == 0)
                return std::nullopt;
            const std::size_t width = bits / 8;
            const std::size_t frame = width * wave.channels;
            const std::size_t count = size / frame * wave.channels;
            wave.samples.reserve(count);
            for (std::size_t i = 0; i < count; ++i)
            {
                const std::size_t p = body + i * width;
                const std::uint32_t raw = readLittle(bytes, p, static_cast<int>(width));
                float value = 0.f;
                if (format == 3 && width == 4)
                    std::memcpy(&value, &raw, sizeof value);
                else if (width == 1)
                    value = (static_cast<float>(raw) - 128.f) / 128.f;
                else
                {
                    // Sign-extend from the sample's width.
                    const int shift = 32 - static_cast<int>(bits);
                    const auto signedValue = static_cast<std::int32_t>(raw << shift) >> shift;
                    value = static_cast<float>(signedValue) / static_cast<float>(1u << (bits - 1));
                }
                wave.samples.push_back(value);
            }
            return wave;
        }
        at = body + size + (size % 2);
    }
    return std::nullopt;
}

// ------------------------------------------------------------------------------------------
// ProgramRun

ProgramRun::ProgramRun(ProgramOptions options) : mOptions(std::move(options))
{
    std::string pattern = (fs::temp_directory_path() / "murvane-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    mDir = pattern;
    mRoot = mDir / "tree";
    try
    {
        fs::create_directories(mRoot);
        if (!mOptions.assets.empty())
        {
            if (!fs::is_directory(mOptions.assets))
                throw std::runtime_error("no run-time tree at " + mOptions.assets.string());
            for (auto it = fs::recursive_directory_iterator(
                     mOptions.assets, fs::directory_options::follow_directory_symlink);
                 it != fs::recursive_directory_iterator(); ++it)
            {
                const fs::path relative = fs::relative(it->path(), mOptions.assets);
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
        if (mPid > 0 && !mStatus)
        {
            ::kill(-mPid, SIGKILL);
            ::kill(mPid, SIGKILL);
            reap(0);
        }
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
    if (mPid > 0)
        throw std::runtime_error("the program was already started");
    if (access(mOptions.binary.c_str(), X_OK) != 0)
        throw std::runtime_error("no program to run at '" + mOptions.binary.string() + "'");

    const fs::path audioConfig = mDir / "alsoft.conf";
    std::ofstream(audioConfig) << "[general]\ndrivers=" << (mOptions.captureAudio ? "wave" : "null")
                               << "\nfrequency=44100\nchannels=stereo\nsample-type=int16\n"
                               << "[wave]\nfile=" << audioFile().string() << "\n";

    mDisplay = std::make_unique<VirtualDisplay>(mDir / "xvfb.log");

    std::map<std::string, std::string> variables;
    for (const std::string& entry : currentEnvironment())
    {
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos)
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    variables.erase("WAYLAND_DISPLAY");
    variables.erase("XAUTHORITY");
    variables["ALSOFT_CONF"] = audioConfig.string();
    variables.erase("ALSOFT_DRIVERS");
    for (const auto& [name, value] : mOptions.environment)
        variables[name] = value;
    variables["DISPLAY"] = mDisplay->name();
    std::vector<std::string> environment;
    for (const auto& [name, value] : variables)
        environment.push_back(name + "=" + value);

    std::vector<std::string> argv = {fs::absolute(mOptions.binary).string()};
    argv.insert(argv.end(), mOptions.arguments.begin(), mOptions.arguments.end());
    mPid = spawnProcess(argv, environment, mRoot, mDir / "stdout.txt", mDir / "stderr.txt");
}

void ProgramRun::reap(int options)
{
    if (mPid <= 0 || mStatus)
        return;
    int status = 0;
    pid_t done = 0;
    do
        done = waitpid(mPid, &status, options);
    while (done < 0 && errno == EINTR);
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
    return waitid(P_PID, static_cast<id_t>(mPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

bool ProgramRun::running()
{
    reap(WNOHANG);
    return mPid > 0 && !mStatus;
}

std::string ProgramRun::displayName() const
{
    return mDisplay ? mDisplay->name() : std::string();
}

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

void ProgramRun::kill(int signal)
{
    if (!running())
        return;
    ::kill(mPid, signal);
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
    return waitFor([&] { return standardOutput().find(text) != std::string::npos; }, timeout);
}

fs::path ProgramRun::audioFile() const
{
    return mDir / "audio.wav";
}

bool ProgramRun::waitForWindow(Milliseconds timeout)
{
    if (!mDisplay || mPid <= 0)
        return false;
    Window window = mWindow;
    const bool placed = waitFor(
        [&]
        {
            if (!running())
                return true;
            if (window == 0)
                window = mDisplay->findWindow(mOptions.windowTitle, mPid);
            if (window == 0)
                return false;
            const std::optional<XWindowAttributes> state = mDisplay->attributes(window);
            if (!state)
            {
                window = 0;
                return false;
            }
            if (state->x != 0 || state->y != 0)
            {
                XMoveWindow(mDisplay->display(), window, 0, 0);
                mDisplay->flush();
                return false;
            }
            return state->map_state == IsViewable;
        },
        timeout);
    if (!placed || !running() || window == 0)
        return false;
    mWindow = window;
    mDisplay->watchDrawing(mWindow);
    trapXErrors(
        mDisplay->display(),
        [&] { XSetInputFocus(mDisplay->display(), mWindow, RevertToPointerRoot, CurrentTime); });
    // Let the program see the move and the focus before the first input.
    redraws(scSettleTimeout);
    return true;
}

void ProgramRun::requireWindow() const
{
    if (mWindow == 0 || !mDisplay)
        throw std::runtime_error("no window yet: call waitForWindow() first");
}

sf::Vector2i ProgramRun::windowPosition() const
{
    requireWindow();
    Window child = 0;
    int x = 0, y = 0;
    trapXErrors(mDisplay->display(),
                [&] {
                    XTranslateCoordinates(mDisplay->display(), mWindow, mDisplay->root(), 0, 0, &x,
                                          &y, &child);
                });
    return {x, y};
}

sf::Vector2u ProgramRun::windowSize() const
{
    requireWindow();
    const std::optional<XWindowAttributes> state = mDisplay->attributes(mWindow);
    if (!state)
        return {0, 0};
    return {static_cast<unsigned>(state->width), static_cast<unsigned>(state->height)};
}

sf::Vector2i ProgramRun::toScreen(int x, int y) const
{
    const sf::Vector2i origin = windowPosition();
    return {origin.x + x, origin.y + y};
}

std::string ProgramRun::title() const
{
    requireWindow();
    return mDisplay->title(mWindow);
}

bool ProgramRun::waitForTitle(const std::string& text, Milliseconds timeout) const
{
    return waitFor([&] { return title() == text; }, timeout);
}

sf::Image ProgramRun::capture() const
{
    requireWindow();
    Display* display = mDisplay->display();
    const sf::Vector2u size = windowSize();
    XImage* shot = nullptr;
    trapXErrors(display, [&]
                { shot = XGetImage(display, mWindow, 0, 0, size.x, size.y, AllPlanes, ZPixmap); });
    if (shot == nullptr || size.x == 0 || size.y == 0)
    {
        if (shot != nullptr)
            XDestroyImage(shot);
        throw std::runtime_error("cannot read the window's content");
    }
    const auto channel = [](unsigned long pixel, unsigned long mask) -> sf::Uint8
    {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const unsigned long maximum = mask >> shift;
        return static_cast<sf::Uint8>(((pixel & mask) >> shift) * 255 / maximum);
    };
    std::vector<sf::Uint8> rgba(static_cast<std::size_t>(size.x) * size.y * 4);
    const bool plain = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst &&
                       shot->red_mask == 0xFF0000 && shot->green_mask == 0xFF00 &&
                       shot->blue_mask == 0xFF;
    for (unsigned y = 0; y < size.y; ++y)
    {
        const auto* row =
            reinterpret_cast<const unsigned char*>(shot->data) +
            static_cast<std::size_t>(y) * static_cast<std::size_t>(shot->bytes_per_line);
        for (unsigned x = 0; x < size.x; ++x)
        {
            sf::Uint8* out = &rgba[(static_cast<std::size_t>(y) * size.x + x) * 4];
            if (plain)
            {
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 0];
            }
            else
            {
                const unsigned long pixel =
                    XGetPixel(shot, static_cast<int>(x), static_cast<int>(y));
                out[0] = channel(pixel, shot->red_mask);
                out[1] = channel(pixel, shot->green_mask);
                out[2] = channel(pixel, shot->blue_mask);
            }
            out[3] = 255;
        }
    }
    XDestroyImage(shot);
    sf::Image image;
    image.create(size.x, size.y, rgba.data());
    return image;
}

bool ProgramRun::saveCapture(const fs::path& file) const
{
    try
    {
        return capture().saveToFile(file.string());
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool ProgramRun::waitForFrames(int count, Milliseconds timeout) const
{
    requireWindow();
    return mDisplay->waitForFrames(count, timeout, [this] { return alive(); });
}

void ProgramRun::settle(int steps) const
{
    requireWindow();
    mDisplay->flush();
    // Steps only run as time accrues: once `steps` steps' time has passed, a loop iteration that
    // begins after it has run them all. The program draws only when its picture changes, so the
    // window is then exposed, which it answers with a few frames drawn in the steps after; the
    // first frame seen may belong to an iteration already under way, hence two. A program that
    // does not draw costs the timeout only.
    sleepFor(scStepTime * std::max(steps, 1) + scStepMargin);
    redraws(scSettleTimeout);
}

bool ProgramRun::redraws(Milliseconds timeout) const
{
    requireWindow();
    const Window window = mWindow;
    const sf::Vector2u size = windowSize();
    return mDisplay->waitForFrames(
        2, timeout, [this] { return alive(); },
        [this, window, size] { mDisplay->expose(window, size); });
}

bool ProgramRun::waitForFramesAfter(const std::function<void()>& cause, int count,
                                    Milliseconds timeout) const
{
    requireWindow();
    return mDisplay->waitForFrames(
        count, timeout, [this] { return alive(); }, cause);
}

int ProgramRun::countFrames(Milliseconds period) const
{
    requireWindow();
    return mDisplay->countFrames(period);
}

void ProgramRun::moveMouse(int x, int y) const
{
    sendMouseMove(x, y);
    settle();
}

void ProgramRun::sendMouseMove(int x, int y) const
{
    requireWindow();
    const sf::Vector2i screen = toScreen(x, y);
    XTestFakeMotionEvent(mDisplay->display(), -1, screen.x, screen.y, CurrentTime);
    mDisplay->flush();
}

void ProgramRun::mouseDown(int button) const
{
    requireWindow();
    XTestFakeButtonEvent(mDisplay->display(), static_cast<unsigned>(button), True, CurrentTime);
    settle();
}

void ProgramRun::mouseUp(int button) const
{
    requireWindow();
    XTestFakeButtonEvent(mDisplay->display(), static_cast<unsigned>(button), False, CurrentTime);
    settle();
}

void ProgramRun::click(int x, int y, int button) const
{
    moveMouse(x, y);
    mouseDown(button);
    mouseUp(button);
}

void ProgramRun::scroll(int x, int y, int clicks) const
{
    moveMouse(x, y);
    const unsigned button = clicks > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(clicks); ++i)
    {
        XTestFakeButtonEvent(mDisplay->display(), button, True, CurrentTime);
        XTestFakeButtonEvent(mDisplay->display(), button, False, CurrentTime);
        settle();
    }
}

namespace
{

/// A key code and whether shift must be held for `symbol`; 0 when the layout lacks it.
std::pair<KeyCode, bool> findKey(Display* display, KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0)
        return {0, false};
    if (XkbKeycodeToKeysym(display, code, 0, 0) == symbol)
        return {code, false};
    if (XkbKeycodeToKeysym(display, code, 0, 1) == symbol)
        return {code, true};
    return {0, false};
}

/// A key code with no symbols, which can be bound to a missing character; 0 when none.
KeyCode spareKeyCode(Display* display)
{
    int low = 0, high = 0;
    XDisplayKeycodes(display, &low, &high);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
    KeyCode spare = 0;
    for (int code = high; code >= low && spare == 0 && map != nullptr; --code)
    {
        const KeySym* symbols = map + (code - low) * perCode;
        if (std::all_of(symbols, symbols + perCode, [](KeySym s) { return s == NoSymbol; }))
            spare = static_cast<KeyCode>(code);
    }
    if (map != nullptr)
        XFree(map);
    return spare;
}

KeySym parseKeyName(const std::string& name)
{
    static const std::map<std::string, std::string> aliases = {
        {"ctrl", "Control_L"}, {"control", "Control_L"},   {"shift", "Shift_L"},
        {"alt", "Alt_L"},      {"super", "Super_L"},       {"enter", "Return"},
        {"esc", "Escape"},     {"backspace", "BackSpace"}, {"del", "Delete"}};
    const auto alias = aliases.find(name);
    const std::string symbolName = alias == aliases.end() ? name : alias->second;
    const KeySym symbol = XStringToKeysym(symbolName.c_str());
    if (symbol == NoSymbol)
        throw std::runtime_error("unknown key name '" + name + "'");
    return symbol;
}

} // namespace

void ProgramRun::keyDown(const std::string& name) const
{
    requireWindow();
    Display* display = mDisplay->display();
    const KeyCode code = XKeysymToKeycode(display, parseKeyName(name));
    if (code == 0)
        throw std::runtime_error("the keyboard has no key '" + name + "'");
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    settle();
}

void ProgramRun::keyUp(const std::string& name) const
{
    requireWindow();
    Display* display = mDisplay->display();
    const KeyCode code = XKeysymToKeycode(display, parseKeyName(name));
    if (code == 0)
        throw std::runtime_error("the keyboard has no key '" + name + "'");
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    settle();
}

void ProgramRun::pressKey(const std::string& combination) const
{
    requireWindow();
    Display* display = mDisplay->display();
    std::vector<KeyCode> held;
    std::stringstream parts(combination);
    std::string part;
    std::vector<std::string> names;
    while (std::getline(parts, part, '+'))
        names.push_back(part);
    if (names.empty() || names.back().empty())
        throw std::runtime_error("no key in '" + combination + "'");
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
    {
        const KeyCode code = XKeysymToKeycode(display, parseKeyName(names[i]));
        if (code == 0)
            throw std::runtime_error("the keyboard has no key '" + names[i] + "'");
        held.push_back(code);
    }
    const auto [code, shifted] = findKey(display, parseKeyName(names.back()));
    if (code == 0)
        throw std::runtime_error("the keyboard has no key '" + names.back() + "'");
    if (shifted)
        held.push_back(XKeysymToKeycode(display, XK_Shift_L));
    for (const KeyCode modifier : held)
        XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    // Held across a fixed step: key state read per step must see it down.
    settle();
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    settle();
}

void ProgramRun::typeText(const std::string& text) const
{
    requireWindow();
    Display* display = mDisplay->display();
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    KeyCode spare = 0;
    for (const std::uint32_t point : decodeUtf8(text))
    {
        const KeySym symbol = keySymForCodePoint(point);
        if (symbol == XK_Return)
        {
            pressKey("Return");
            continue;
        }
        auto [code, shifted] = findKey(display, symbol);
        if (code == 0)
        {
            if (spare == 0)
                spare = spareKeyCode(display);
            if (spare == 0)
                throw std::runtime_error("no spare key code to type a character with");
            KeySym both[2] = {symbol, symbol};
            XChangeKeyboardMapping(display, spare, 2, both, 1);
            XSync(display, False);
            code = spare;
            shifted = false;
        }
        if (shifted)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XSync(display, False);
        // SFML takes a release and a later press of the same key with the same server time
        // (milliseconds) anywhere in its queue for auto-repeat and drops the release, so no key
        // event may share its millisecond with the next character's.
        sleepFor(Milliseconds(2));
        // Xlib takes a new key map as soon as it reads it, ahead of the key events queued
        // before it: the program must be past this key before the spare code is bound again.
        if (code == spare)
            settle();
    }
    if (spare != 0)
    {
        // Give the spare key code back empty, as found.
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(display, spare, 2, none, 1);
    }
    settle(scStepsPerCharacter * static_cast<int>(decodeUtf8(text).size()));
}

bool ProgramRun::requestClose() const
{
    if (mWindow == 0 || !mDisplay)
        return false;
    Display* display = mDisplay->display();
    return trapXErrors(display,
                       [&]
                       {
                           XEvent event{};
                           event.xclient.type = ClientMessage;
                           event.xclient.window = mWindow;
                           event.xclient.message_type = mDisplay->atom("WM_PROTOCOLS");
                           event.xclient.format = 32;
                           event.xclient.data.l[0] =
                               static_cast<long>(mDisplay->atom("WM_DELETE_WINDOW"));
                           event.xclient.data.l[1] = CurrentTime;
                           XSendEvent(display, mWindow, False, NoEventMask, &event);
                       });
}

} // namespace quelvo::test
