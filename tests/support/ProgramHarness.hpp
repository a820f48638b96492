#pragma once

// Drives the built program as a separate process, the way a user would: its own copy of the
// run-time tree, its own virtual X server, real X input through XTest, screenshots of its window.
// One ProgramRun is one start of the program; its destructor always tears everything down.

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelvo::test
{

using Milliseconds = std::chrono::milliseconds;

/// Polls `condition` every `interval` until it is true or `timeout` has passed; it is asked once
/// more after the deadline, so a slow last poll still counts. Returns the last answer.
bool waitFor(const std::function<bool()>& condition, Milliseconds timeout,
             Milliseconds interval = Milliseconds(20));

/// True when every channel of `a` and `b` differs by at most `tolerance` (alpha is ignored).
bool colorNear(sf::Color a, sf::Color b, int tolerance = 8);

/// True when `a` and `b` hold the same pixels in `region`, which lies inside both.
bool sameRegion(const sf::Image& a, const sf::Image& b, const sf::IntRect& region);

/// The built program (MURVANE_BINARY) and its run-time tree (MURVANE_ASSETS), or empty paths
/// when the test target does not define them.
std::filesystem::path defaultBinary();
std::filesystem::path defaultAssets();

/// How a run is set up. Defaults start the built program on a clean copy of its run-time tree.
struct ProgramOptions
{
    std::filesystem::path binary = defaultBinary();
    /// Copied into the run's tree; empty starts with an empty tree.
    std::filesystem::path assets = defaultAssets();
    /// Leaves out json/*.json and data/imgui.ini, so each run starts like a first start.
    bool skipUserFiles = true;
    std::vector<std::string> arguments;
    /// Added to (or replacing in) the test's own environment; DISPLAY is always the run's own.
    std::map<std::string, std::string> environment;
    /// Sends the program's audio to a WAV file (audioFile()) instead of discarding it.
    bool captureAudio = false;
    /// Title prefix that identifies the program's window.
    std::string windowTitle = "Murvane";
    /// The virtual screen's size.
    sf::Vector2u screen{1280, 720};
};

/// How the process ended.
struct ExitStatus
{
    bool timedOut = false; ///< it did not end in time and was killed by the harness
    int exitCode = -1;     ///< its exit code, when it exited by itself
    int signal = 0;        ///< the signal that ended it, or 0
    /// True when it exited by itself, in time, with `code`.
    bool exitedWith(int code) const { return !timedOut && signal == 0 && exitCode == code; }
};

/// Samples of a WAV file, interleaved, scaled to [-1, 1].
struct WaveData
{
    unsigned sampleRate = 0;
    unsigned channels = 0;
    std::vector<float> samples;

    /// Number of sample frames (one sample per channel each).
    std::size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
    /// Largest absolute sample between the two times in seconds (clamped to the data).
    float peak(double fromSeconds, double toSeconds) const;
    /// Start in seconds of the first 10 ms block whose peak exceeds `threshold`, if any.
    std::optional<double> firstSoundAt(float threshold = 0.05f) const;
};

/// Reads 8/16/24/32-bit PCM or 32-bit float WAV (plain or extensible). A data size left unset by
/// a writer that was killed is taken from the file size. Returns nothing when unreadable.
std::optional<WaveData> readWave(const std::filesystem::path& file);

class VirtualDisplay;

/// One start of the program under its own virtual X server, in its own temporary tree.
///
/// Set-up calls (writeFile, removePath, ...) go before start(); window and input calls after
/// waitForWindow(). Failures to set up throw std::runtime_error, which GoogleTest reports as a
/// failed test; everything is cleaned up by the destructor either way.
class ProgramRun
{
public:
    /// Makes the temporary folder and copies the run-time tree into it. Starts nothing.
    explicit ProgramRun(ProgramOptions options = {});
    /// Kills the program if it still runs, stops the X server, removes the temporary folder
    /// (kept when the environment variable MURVANE_KEEP_TEST_DIRS is set).
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // --- the tree -------------------------------------------------------------------------

    /// The program's working directory (the copied tree).
    const std::filesystem::path& root() const { return mRoot; }
    /// `relative` inside the tree.
    std::filesystem::path path(const std::filesystem::path& relative) const;
    /// Writes `content` to `relative`, making folders as needed, replacing any file there.
    void writeFile(const std::filesystem::path& relative, const std::string& content) const;
    /// Copies the file `source` to `relative`, replacing any file there.
    void copyFile(const std::filesystem::path& source, const std::filesystem::path& relative) const;
    /// Removes the file or folder `relative`, if there.
    void removePath(const std::filesystem::path& relative) const;
    /// The content of `relative`, or nothing when it cannot be read.
    std::optional<std::string> readFile(const std::filesystem::path& relative) const;
    /// True when `relative` exists in the tree.
    bool exists(const std::filesystem::path& relative) const;

    // --- the process ----------------------------------------------------------------------

    /// Starts the X server and the program. Throws when either cannot start; calling it twice
    /// throws and leaves the running program alone.
    void start();
    /// True while the program has been started and has not ended (reaps it when it has).
    bool running();
    /// The program's process id, or -1 before start().
    pid_t pid() const { return mPid; }
    /// The X display name the program runs on (":N"), empty before start().
    std::string displayName() const;
    /// Waits up to `timeout` for the program to end. On timeout kills it with SIGKILL and
    /// returns a status with `timedOut` set. Returns the same status when called again; a
    /// default status when it was never started.
    ExitStatus waitForExit(Milliseconds timeout = Milliseconds(60000));
    /// Sends `signal` to the program (SIGKILL by default) and, for SIGKILL, reaps it.
    /// Does nothing when it is not running.
    void kill(int signal = SIGKILL);
    /// Everything the program wrote to standard output / standard error so far.
    std::string standardOutput() const;
    std::string standardError() const;
    /// Waits until standard output contains `text`.
    bool waitForOutput(const std::string& text, Milliseconds timeout = Milliseconds(30000)) const;
    /// The WAV file the program's audio goes to when captureAudio is set.
    std::filesystem::path audioFile() const;

    // --- the window -----------------------------------------------------------------------

    /// Waits for the program's top-level window, moves it to (0,0) (unless a window manager
    /// frames it: that places it), waits until it is shown and gives it the keyboard focus. Returns
    /// false (and changes nothing) on timeout or when the program has ended.
    bool waitForWindow(Milliseconds timeout = Milliseconds(60000));
    /// True once waitForWindow() has found the window.
    bool hasWindow() const { return mWindow != 0; }
    /// The window's position on the screen and its size.
    sf::Vector2i windowPosition() const;
    sf::Vector2u windowSize() const;
    /// The window's title (UTF-8), or empty when it cannot be read.
    std::string title() const;
    /// Waits until the title equals `text`.
    bool waitForTitle(const std::string& text, Milliseconds timeout = Milliseconds(30000)) const;
    /// The window's content as the user sees it. Throws when it cannot be read.
    sf::Image capture() const;
    /// The part `region` (window coordinates) of the window's content. Reads only those pixels,
    /// so tests that sample the screen many times a second stay quick on a busy machine. Throws
    /// when the region is empty or not inside the window.
    sf::Image capture(const sf::IntRect& region) const;
    /// The colour of one pixel of the window's content, read alone. Throws as capture().
    sf::Color pixel(int x, int y) const;
    /// Saves capture() as a PNG for looking at; returns false when it cannot.
    bool saveCapture(const std::filesystem::path& file) const;
    /// Waits until frames the program presented after this call number at least `count`.
    /// Returns false on timeout (for example when nothing draws) or once the program has ended.
    bool waitForFrames(int count = 2, Milliseconds timeout = Milliseconds(10000)) const;
    /// Exposes the window, as a window manager does when uncovering it, and waits for two
    /// frames presented after that: the program answers an exposure with frames drawn after
    /// handling everything that arrived before it. True when they came: the program runs, takes
    /// its events and the window shows its current picture. False on timeout or once the
    /// program has ended.
    bool redraws(Milliseconds timeout = Milliseconds(10000)) const;
    /// Runs `cause` (input sent without settling, say), then waits until `count` frames were
    /// presented after it. False on timeout or once the program has ended.
    bool waitForFramesAfter(const std::function<void()>& cause, int count = 1,
                            Milliseconds timeout = Milliseconds(10000)) const;
    /// Counts the frames the program presents over `period` (-1 when this display cannot count
    /// frames).
    int countFrames(Milliseconds period) const;
    /// Waits until the program has surely run `steps` fixed steps after polling what was sent so
    /// far: that many steps' time and a margin, then redraws() (whose frames come from loop
    /// iterations that began after that time). All input calls below end with it.
    void settle(int steps = 1) const;

    // --- input (window coordinates) ------------------------------------------------------

    void moveMouse(int x, int y) const;
    /// As moveMouse, without settling afterwards: for watching what the motion itself causes.
    void sendMouseMove(int x, int y) const;
    /// Moves there, presses and releases `button` (1 left, 2 middle, 3 right), holding it
    /// down across a fixed step so that per-frame button state sees it.
    void click(int x, int y, int button = 1) const;
    void mouseDown(int button = 1) const;
    void mouseUp(int button = 1) const;
    /// As mouseUp, without settling afterwards: for input sent while the program is stopped.
    void sendMouseUp(int button = 1) const;
    /// Moves there and turns the wheel: positive `clicks` away from the user (up).
    void scroll(int x, int y, int clicks) const;
    /// Types UTF-8 `text` key by key, with shift where the layout needs it; characters missing
    /// from the layout are typed through a spare key code. '\n' presses Return. Then waits
    /// three steps per character, for a UI binding that applies one key change per UI frame.
    void typeText(const std::string& text) const;
    /// Presses and releases a key combination such as "Return", "BackSpace", "ctrl+a",
    /// "ctrl+shift+z" (X key symbol names; modifiers ctrl, shift, alt, super). Throws on an
    /// unknown key name.
    void pressKey(const std::string& combination) const;
    /// Holds or releases one key by its X key symbol name.
    void keyDown(const std::string& name) const;
    void keyUp(const std::string& name) const;

    // --- the desktop (ProgramDesktop.cpp) -------------------------------------------------

    /// Resizes the window as a window manager would, then waits until the window has a size
    /// other than before (the program may hold it at its minimum) and the program has drawn
    /// after it. Returns the size the window then has.
    sf::Vector2u resizeWindow(unsigned width, unsigned height) const;
    /// Maximises the window as a window manager would: marks it maximised both ways
    /// (_NET_WM_STATE) and gives it the whole screen; then waits as resizeWindow().
    void maximizeWindow() const;
    /// Drags `uris` (text/uri-list lines) from a source window of the test's own onto the
    /// window point (x, y) through the X drag-and-drop protocol, as a file manager does, and
    /// drops them. Returns whether the program accepted the drop (XdndFinished with success);
    /// false when it never answered.
    bool dropUris(const std::vector<std::string>& uris, int x, int y) const;

    // --- closing --------------------------------------------------------------------------

    /// Asks the window to close as a window manager would (WM_DELETE_WINDOW); returns false
    /// when there is no window to ask.
    bool requestClose() const;

private:
    void reap(int options);
    bool alive() const;
    void requireWindow() const;
    sf::Vector2i toScreen(int x, int y) const;

    ProgramOptions mOptions;
    std::filesystem::path mDir;
    std::filesystem::path mRoot;
    std::unique_ptr<VirtualDisplay> mDisplay;
    pid_t mPid = -1;
    std::optional<ExitStatus> mStatus;
    unsigned long mWindow = 0;
};

} // namespace quelvo::test
