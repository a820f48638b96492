// A window stored maximised comes back maximised: without a window manager the program can only
// ask (the window carries the maximised state when it is shown), and the stored state survives
// the run; with a small window manager, when installed, the window really fills the screen,
// and restored it returns to its stored size.
#include "support/ChildProcess.hpp"
#include "support/ProgramHarness.hpp"
#include "support/TestSupport.hpp"
#include "support/XConnection.hpp"

#include <SFML/Graphics/Image.hpp>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// A namespace of its own: the test executables are built several files to a
// unit, where each file's helpers must keep to themselves.
namespace quelvo::test::programWindowStateTest
{
namespace
{

namespace fs = std::filesystem;
using nlohmann::json;

const Milliseconds scWait(10000);
const sf::Color scRed(200, 40, 40);
const sf::Color scBackground(128, 200, 196);

/// The X connection the test reads the window's properties on.
class Connection : public XConnection
{
public:
    using XConnection::XConnection;

    /// The top-level window titled `title`, found below the root (and a window manager's
    /// frame), or 0.
    Window windowTitled(const std::string& title, Window under = 0) const
    {
        if (under == 0)
            under = DefaultRootWindow(get());
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(get(), under, &root, &parent, &children, &count) == 0)
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i)
        {
            char* name = nullptr;
            if (XFetchName(get(), children[i], &name) != 0 && name != nullptr)
            {
                if (title == name)
                    found = children[i];
                XFree(name);
            }
            if (found == 0)
                found = windowTitled(title, children[i]);
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    /// The atoms of the window's _NET_WM_STATE.
    std::set<Atom> states(Window window) const
    {
        std::set<Atom> atoms;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(get(), window, atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr)
        {
            if (type == XA_ATOM && format == 32)
                for (unsigned long i = 0; i < count; ++i)
                    atoms.insert(reinterpret_cast<const unsigned long*>(data)[i]);
            XFree(data);
        }
        return atoms;
    }

    /// True once a window manager that follows the desktop's conventions runs: it names its
    /// check window on the root.
    bool managed() const
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found =
            XGetWindowProperty(get(), DefaultRootWindow(get()), atom("_NET_SUPPORTING_WM_CHECK"), 0,
                               1, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && count == 1;
        if (data != nullptr)
            XFree(data);
        return found;
    }

    bool maximized(Window window) const
    {
        const std::set<Atom> atoms = states(window);
        return atoms.count(atom("_NET_WM_STATE_MAXIMIZED_VERT")) == 1 &&
               atoms.count(atom("_NET_WM_STATE_MAXIMIZED_HORZ")) == 1;
    }
};

void prepare(ProgramRun& run)
{
    sf::Image image;
    image.create(16, 16, scRed);
    fs::create_directories(run.path("sheets"));
    ASSERT_TRUE(image.saveToFile(run.path("sheets/a.png").string()));
    run.writeFile("data/layouts.json", R"({"Whole": {"cols": 1, "rows": 1,
        "poses": {"still": {"frames": [0], "loop": true}}}})");
    const json config = {{"skipLogos", true},           {"filePath", "sheets"},
                         {"selectedFileName", "a.png"}, {"selectedStyleName", "Whole"},
                         {"selectedPoseName", "still"}, {"zoomLevel", 4},
                         {"windowWidth", 1000},         {"windowHeight", 760},
                         {"windowMaximized", true}};
    run.writeFile("json/config.json", config.dump());
}

json closeAndRead(ProgramRun& run)
{
    if (!run.requestClose())
        throw std::runtime_error("no window to close");
    EXPECT_TRUE(run.waitForExit().exitedWith(0)) << run.standardError();
    return json::parse(run.readFile("json/config.json").value_or("{}"));
}

TEST(ProgramWindowState, AStoredMaximisedWindowAsksToBeMaximisedAndStaysSoStored)
{
    ProgramOptions options;
    options.screen = {1600, 900};
    ProgramRun run(options);
    prepare(run);
    run.start();
    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - a.png"));
    Connection connection(run.displayName());
    const Window window = connection.windowTitled("Murvane - a.png");
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(connection.maximized(window))
        << "the state a window manager maximises a new window by";
    EXPECT_EQ(run.windowSize(), sf::Vector2u(1000, 760)) << "no window manager: nothing else";
    const json settings = closeAndRead(run);
    EXPECT_EQ(settings["windowMaximized"], true);
    EXPECT_EQ(settings["windowWidth"], 1000);
    EXPECT_EQ(settings["windowHeight"], 760);
}

TEST(ProgramWindowState, UnderAWindowManagerItFillsTheScreenAndRestoresToItsSize)
{
    const char* const manager = "/usr/bin/evilwm";
    ASSERT_EQ(access(manager, X_OK), 0)
        << "evilwm (a small window manager with the desktop's window states, which "
           "tools/setup.sh installs) is not installed";
    // The window manager runs before the program shows its window, as on a desktop: the run's
    // display comes with start(), so the program is started through a script that waits for the
    // test's word.
    TempDir logs;
    const std::string go = logs.file("go");
    const std::string script = logs.file("start.sh");
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nwhile [ ! -e '" << go << "' ]; do sleep 0.02; done\nexec '"
            << defaultBinary().string() << "' \"$@\"\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    ProgramOptions options;
    options.screen = {1600, 900};
    options.binary = script;
    ProgramRun run(options);
    prepare(run);
    run.start();
    std::vector<std::string> environment;
    for (const std::string& entry : currentEnvironment())
        if (entry.rfind("DISPLAY=", 0) != 0)
            environment.push_back(entry);
    environment.push_back("DISPLAY=" + run.displayName());
    // Its title font: a core font of Debian's xfonts-base (an X server has none of its own).
    const pid_t wm =
        spawnProcess({manager, "-fn", "-*-*-medium-r-normal--12-*-*-*-*-*-iso8859-1"}, environment,
                     logs.path(), logs.file("wm.out"), logs.file("wm.err"));
    struct Ender
    {
        pid_t pid;
        ~Ender()
        {
            ::kill(-pid, SIGTERM);
            waitForPid(pid, Milliseconds(5000));
        }
    } ender{wm};
    {
        const Connection watcher(run.displayName());
        ASSERT_TRUE(waitFor([&] { return watcher.managed(); }, scWait)) << logs.read("wm.err");
    }
    std::ofstream(go).put('\n');

    ASSERT_TRUE(run.waitForWindow()) << run.standardError();
    ASSERT_TRUE(run.waitForTitle("Murvane - a.png"));
    ASSERT_TRUE(waitFor([&] { return run.windowSize() == sf::Vector2u(1600, 900); }, scWait))
        << "maximised by the window manager: " << run.windowSize().x << " x " << run.windowSize().y
        << "; " << logs.read("wm.err");
    run.settle(3);
    const sf::Image full = run.capture();
    if (std::getenv("MURVANE_KEEP_TEST_DIRS") != nullptr)
        run.saveCapture(fs::temp_directory_path() / "window-maximised.png");
    EXPECT_TRUE(colorNear(full.getPixel(1279, 890), scBackground, 2)) << "the canvas widens";
    EXPECT_TRUE(colorNear(full.getPixel(640, 450), scRed, 4)) << "the frame at its centre";

    // Restored, as the window's button asks the window manager.
    Connection connection(run.displayName());
    const Window window = connection.windowTitled("Murvane - a.png");
    ASSERT_NE(window, 0u);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = connection.atom("_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 0; // remove
    event.xclient.data.l[1] = static_cast<long>(connection.atom("_NET_WM_STATE_MAXIMIZED_VERT"));
    event.xclient.data.l[2] = static_cast<long>(connection.atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    event.xclient.data.l[3] = 1;
    XSendEvent(connection.get(), DefaultRootWindow(connection.get()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(connection.get());
    EXPECT_TRUE(waitFor([&] { return run.windowSize() == sf::Vector2u(1000, 760); }, scWait))
        << run.windowSize().x << " x " << run.windowSize().y;
    EXPECT_FALSE(connection.maximized(window));
    run.settle(3);
    EXPECT_TRUE(colorNear(run.pixel(340, 380), scRed, 4))
        << "the frame at the smaller canvas's centre";

    const json settings = closeAndRead(run);
    EXPECT_EQ(settings["windowMaximized"], false);
    EXPECT_EQ(settings["windowWidth"], 1000);
    EXPECT_EQ(settings["windowHeight"], 760);
}

} // namespace
} // namespace quelvo::test::programWindowStateTest
