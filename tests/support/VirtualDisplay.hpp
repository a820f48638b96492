#pragma once

// One Xvfb and the harness's own connection to it: the program's window found, its title and
// attributes read, its drawing counted through the DAMAGE extension.

#include "support/ChildProcess.hpp"
#include "support/WindowTitle.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/damagewire.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelvo::test
{

const Milliseconds scServerStartTimeout(30000);
const Milliseconds scServerStopTimeout(10000);
// Used instead of counting frames when the X server cannot report drawing.
const Milliseconds scFrameFallback(100);

// Xlib reports protocol errors through one process-wide handler; the default one exits.
// Ours records the error so that the call that caused it can fail instead.

/// The code of the last error the X server reported, 0 for none.
std::atomic<int>& lastXError();

/// The handler the display installs: records the error's code.
int recordXError(Display*, XErrorEvent* event);

/// Runs `action` and reports whether the X server refused any part of it.
template <typename Action> bool trapXErrors(Display* display, Action&& action)
{
    XSync(display, False);
    lastXError() = 0;
    action();
    XSync(display, False);
    return lastXError() == 0;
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

// ------------------------------------------------------------------------------------------
// VirtualDisplay: one Xvfb and the harness's own connection to it.

class VirtualDisplay
{
public:
    /// Starts Xvfb on a free display number, its screen `width` x `height`, and connects to
    /// it. Throws when it cannot.
    explicit VirtualDisplay(const std::filesystem::path& logFile, unsigned width = 1280,
                            unsigned height = 720)
    {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        // Xvfb picks the first free display number itself (guarded by its lock files) and
        // writes it to the pipe once it accepts connections, so parallel tests never collide.
        const std::vector<std::string> argv = {
            "Xvfb",      "-displayfd", std::to_string(scPassedFd),
            "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
            "-nolisten", "tcp",        "-noreset"};
        try
        {
            mServer = spawnProcess(argv, currentEnvironment(), std::filesystem::current_path(),
                                   logFile, logFile, pipeFds[1]);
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
    /// process, belongs to `pid`; 0 when there is none yet. A window manager reparents top-level
    /// windows into frames of its own, so the frames' children are looked at as well.
    Window findWindow(const std::string& prefix, pid_t pid) const
    {
        const auto matches = [&](Window window)
        {
            const pid_t owner = windowPid(window);
            return title(window).rfind(prefix, 0) == 0 && (owner == 0 || owner == pid);
        };
        for (const Window top : children(root()))
        {
            if (matches(top))
                return top;
            for (const Window framed : children(top))
                if (matches(framed))
                    return framed;
        }
        return 0;
    }

    /// The window's children, bottom first; empty when it has none or is gone.
    std::vector<Window> children(Window window) const
    {
        std::vector<Window> result;
        trapXErrors(mDisplay,
                    [&]
                    {
                        Window rootReturn = 0, parent = 0;
                        Window* list = nullptr;
                        unsigned count = 0;
                        if (XQueryTree(mDisplay, window, &rootReturn, &parent, &list, &count) == 0)
                            return;
                        result.assign(list, list + count);
                        if (list != nullptr)
                            XFree(list);
                    });
        return result;
    }

    /// The window's parent: the root for a window no window manager has framed; 0 when gone.
    Window parent(Window window) const
    {
        Window result = 0;
        trapXErrors(mDisplay,
                    [&]
                    {
                        Window rootReturn = 0;
                        Window* list = nullptr;
                        unsigned count = 0;
                        if (XQueryTree(mDisplay, window, &rootReturn, &result, &list, &count) == 0)
                            result = 0;
                        if (list != nullptr)
                            XFree(list);
                    });
        return result;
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
    /// early when `alive` turns false. With `restWithin`, the drawings after the first are only
    /// waited for that long after it, and the wait succeeds without them: the server reports
    /// drawing into a window that it has reported and not yet been told was seen as no new
    /// drawing, so two frames drawn back to back can be reported as one.
    bool waitForFrames(int count, Milliseconds timeout, const std::function<bool()>& alive,
                       const std::function<void()>& cause = {},
                       std::optional<Milliseconds> restWithin = std::nullopt)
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
        auto deadline = SteadyClock::now() + timeout;
        while (seen < count)
        {
            const auto left =
                std::chrono::duration_cast<Milliseconds>(deadline - SteadyClock::now()).count();
            if (left <= 0 || !alive())
                return seen > 0 && restWithin.has_value();
            pollfd poller{ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&poller, 1, static_cast<int>(std::min<long long>(left, 50)));
            const int before = seen;
            seen += drainDamage();
            if (before == 0 && seen > 0 && restWithin)
                deadline = std::min(deadline, SteadyClock::now() + *restWithin);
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

} // namespace quelvo::test
