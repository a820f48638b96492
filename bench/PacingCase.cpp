/*
 * Measures how often the animator draws, wakes and uses the processor in real time, and prints the
 * results against goals. The work is split over processes: measurePacing starts this program again
 * for each mode and loop, and in that child runPacing drives the window with X pointer events and
 * prints "key value" lines. figuresOf reads those lines back, so the keys in both places must stay
 * the same. printPacingTable then sets the program's loop beside the unpaced one.
 */
#include "PacingCase.hpp"

#include "BenchSupport.hpp"
#include "framework/Application.hpp"
#include "support/PanelMap.hpp"
#include "support/WindowTitle.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Clock.hpp>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <physfs.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

namespace quelvo::bench
{

namespace
{

const sf::Time scStep = sf::seconds(1.f / 60.f);
// runPacing compares the whole title with this, and takes a match as the sign that the example
// sheet is on screen.
constexpr const char* scExampleTitle = "Murvane - character_adventurer.png";

// User plus system time of all threads of this process since it started, so callers take the
// difference of two readings. The X server is a process of its own and is not counted.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Joins whole seconds and microseconds: 2 s and 500000 us give 2.5.
    const auto seconds = [](const timeval& time)
    { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Real pointer input through the X server, in window coordinates.
class Pointer
{
public:
    // Opens a connection of its own, separate from the one SFML uses. The window is only referred
    // to by its id and is not owned.
    explicit Pointer(unsigned long window) : mDisplay(XOpenDisplay(nullptr)), mWindow(window) {}
    ~Pointer()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    // The destructor closes the connection, so a copy would close it a second time.
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    // Must be checked before the other calls, which pass mDisplay on without looking at it.
    bool usable() const { return mDisplay != nullptr; }

    // Returns once the server has taken the motion, so it is on its way to the program.
    void moveTo(int x, int y)
    {
        int rootX = x;
        int rootY = y;
        Window child = 0;
        // XTest places the pointer in root window coordinates, so the point is translated first;
        // this keeps it right wherever the window stands on the screen.
        XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY,
                              &child);
        // -1 means the screen the pointer is on. The last argument is a delay in milliseconds, and
        // CurrentTime is 0, so the event is sent at once.
        XTestFakeMotionEvent(mDisplay, -1, rootX, rootY, CurrentTime);
        XSync(mDisplay, False);
    }

    // Presses or releases button 1 wherever the pointer is at that moment, so moveTo has to come
    // first.
    void button(bool down)
    {
        XTestFakeButtonEvent(mDisplay, 1, down ? True : False, CurrentTime);
        XSync(mDisplay, False);
    }

    std::string title() const { return test::windowTitle(mDisplay, mWindow); }

private:
    Display* mDisplay;
    Window mWindow;
};

} // namespace

// Waits for the example sheet, brings the animator into the state `mode` asks for, lets it settle
// for a second and then measures. If the sheet does not show within about 20 s, it prints no
// figures and returns 1.
int runPacing(const std::string& tree, const char* argv0, const std::string& loop,
              const std::string& mode, double seconds)
{
    std::filesystem::current_path(tree);
    PHYSFS_init(argv0);
    int status = 0;
    {
        Application application("Murvane", 1280, 720, "json/config.json",
                                sf::Style::Titlebar | sf::Style::Close);
        sf::RenderWindow& window = application.getContext().window;
        // Declared after the application, so its connection is closed before the window is
        // destroyed.
        Pointer pointer(window.getSystemHandle());
        application.start("InitState");
        sf::Clock clock;
        // Only the exact word "program" selects the paced loop; any other value runs the unpaced
        // one.
        const bool paced = loop == "program";
        // One iteration of the loop under test.
        const auto iterate = [&]
        {
            if (paced)
                return application.iterate(clock, scStep);
            Application::Iteration iteration;
            // restart() returns the time since the last call and starts again from zero. When an
            // iteration takes less than a step, `steps` can be 0, yet this loop still draws.
            iteration.steps = application.advance(clock.restart(), scStep);
            application.render();
            iteration.drew = true;
            return iteration;
        };
        // Waits by running the loop rather than by sleeping, so the animator keeps taking events
        // and drawing. It may overrun `span` by part of an iteration.
        const auto runFor = [&](double span)
        {
            const sf::Clock wall;
            while (wall.getElapsedTime().asSeconds() < span)
                iterate();
        };

        const sf::Clock waiting;
        while (pointer.usable() && pointer.title() != scExampleTitle &&
               waiting.getElapsedTime().asSeconds() < 20.f)
            runFor(0.1);
        // The wait also ends on the time limit, so the title is checked again.
        if (!pointer.usable() || pointer.title() != scExampleTitle)
        {
            std::cerr << "bench: the animator never showed the example sheet" << std::endl;
            status = 1;
        }
        else
        {
            const sf::Vector2i pause = test::panelPoint("Pause");
            const sf::Vector2i idle(480, 360);
            if (mode == "paused")
            {
                // Move, press and release are 0.1 s apart, about six steps, so that the UI can see
                // each of them in a step of its own.
                pointer.moveTo(pause.x, pause.y);
                runFor(0.1);
                pointer.button(true);
                runFor(0.1);
                pointer.button(false);
                runFor(0.1);
            }
            // Takes the pointer off the panel to the middle of the canvas in every mode. The
            // second that follows keeps the effects of the click and the move out of the figures.
            pointer.moveTo(idle.x, idle.y);
            runFor(1.0);

            int frames = 0;
            int wakes = 0;
            int moves = 0;
            int answered = 0;
            std::vector<double> waits;
            const double cpuBefore = cpuSeconds();
            const sf::Clock wall;
            sf::Time nextMove = sf::Time::Zero;
            std::optional<sf::Time> sentAt;
            while (wall.getElapsedTime().asSeconds() < static_cast<float>(seconds))
            {
                if (mode == "input" && wall.getElapsedTime() >= nextMove)
                {
                    // Back and forth across the panel, over no widget.
                    pointer.moveTo(moves % 2 == 0 ? 1000 : 1200, 600);
                    // Counted from the planned time, not from now, so delays do not add up: a move
                    // due at 50 ms but sent at 58 ms is still followed by one due at 100 ms.
                    nextMove += sf::milliseconds(50);
                    ++moves;
                    // Taken after moveTo has returned, so the exchange with the server is not part
                    // of the wait. A move still unanswered when the next is sent loses its time
                    // here: it counts in `moves` but not in `answered`.
                    sentAt = wall.getElapsedTime();
                }
                const Application::Iteration iteration = iterate();
                ++wakes;
                frames += iteration.drew ? 1 : 0;
                // The first iteration that runs a step after the move takes it in.
                if (sentAt && iteration.steps > 0)
                {
                    // The wait is recorded whether or not this iteration drew; only `answered`
                    // depends on a frame.
                    answered += iteration.drew ? 1 : 0;
                    waits.push_back((wall.getElapsedTime() - *sentAt).asSeconds());
                    sentAt.reset();
                }
            }
            // The loop ends a little after `seconds`, so rates are divided by the time that really
            // passed. For example, 0.05 s of processor time over 10 s prints as "cpu 0.00500".
            const double wallSeconds = static_cast<double>(wall.getElapsedTime().asSeconds());
            std::printf("frames %.3f\ncpu %.5f\nwakes %.3f\n", frames / wallSeconds,
                        (cpuSeconds() - cpuBefore) / wallSeconds, wakes / wallSeconds);
            if (mode == "input")
                std::printf("answered %d\nmoves %d\nwait %.6f\nlongest %.6f\n", answered, moves,
                            median(waits), *std::max_element(waits.begin(), waits.end()));
            std::fflush(stdout);
        }
    }
    PHYSFS_deinit();
    return status;
}

namespace
{

// Takes the first value printed for each key. A key that is absent reads as 0, as "moves" does for
// the paused and playing modes.
PacingFigures figuresOf(const std::string& output)
{
    const auto first = [&](const char* key)
    {
        const std::vector<double> values = valuesOf(output, key);
        return values.empty() ? 0.0 : values.front();
    };
    PacingFigures figures;
    figures.frames = first("frames");
    figures.wakes = first("wakes");
    figures.cpu = first("cpu");
    figures.moves = first("moves");
    figures.answered = first("answered");
    figures.wait = first("wait");
    figures.longest = first("longest");
    return figures;
}

// The pattern must take exactly one double. Text beyond 63 characters is cut off.
std::string printed(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

} // namespace

// Makes six runs one after another, three modes with two loops each, so the whole takes more than
// six times `seconds`.
PacingResults measurePacing(const TempTree& tree, double seconds)
{
    PacingResults results;
    for (const char* mode : {"paused", "playing", "input"})
    {
        for (const char* loop : {"program", "unpaced"})
        {
            progress(std::string("drawing and processor time: ") + mode + ", " + loop + " loop");
            // Written again before each run, so that none starts from settings an earlier one may
            // have changed. The frameSpeed of 12 is what the "12 frames/s" rows refer to.
            tree.resetSettings(R"({"skipLogos": true, "frameSpeed": 12})");
            // The duration is passed with one decimal, so finer fractions are rounded. The
            // conditional below chooses one of the two maps itself, not a copy, and the subscript
            // adds the entry for this mode.
            const std::string output = runCaptured({selfPath(), "--child", "pacing", tree.path(),
                                                    loop, mode, printed("%.1f", seconds)});
            (std::string(loop) == "program" ? results.program : results.unpaced)[mode] =
                figuresOf(output);
        }
    }
    return results;
}

// Needs all three modes in both maps, since at() throws for a missing one. Goals are judged on the
// program's figures; the unpaced ones serve as comparison.
void printPacingTable(const PacingResults& results, double seconds)
{
    // The cells hold finished text, while `met` is worked out from the unrounded figures. 1.04
    // frames a second therefore shows as "1.0/s" and still misses the goal of at most 1.
    struct Line
    {
        std::string what;
        std::string program;
        std::string unpaced;
        std::string goal;
        bool met;
    };
    const auto perSecond = [](double value) { return printed("%.1f/s", value); };
    // Takes a share of one core: 0.003 becomes "0.3 %".
    const auto percent = [](double share) { return printed("%.1f %%", share * 100.0); };
    const auto millis = [](double value) { return printed("%.0f ms", value * 1000.0); };
    const PacingFigures& paused = results.program.at("paused");
    const PacingFigures& playing = results.program.at("playing");
    const PacingFigures& input = results.program.at("input");
    const PacingFigures& oldInput = results.unpaced.at("input");
    const auto share = [](const PacingFigures& figures)
    { return printed("%.0f", figures.answered) + " of " + printed("%.0f", figures.moves); };
    const PacingFigures& oldPaused = results.unpaced.at("paused");
    const PacingFigures& oldPlaying = results.unpaced.at("playing");
    // Two steps: the step the move arrives in may have just begun.
    constexpr double scLongestAnswer = 2.0 / 60.0;
    // Each goal stands twice, as text and as a condition, and the two have to be changed together.
    // The longest answer is compared with 2/60 s, about 33.3 ms, which the text gives as 33 ms.
    const std::vector<Line> lines = {
        {"paused, no input: frames drawn", perSecond(paused.frames), perSecond(oldPaused.frames),
         "<= 1/s", paused.frames <= 1.0},
        {"paused, no input: processor time", percent(paused.cpu), percent(oldPaused.cpu),
         "<= 0.3 %", paused.cpu <= 0.003},
        // The disk is looked at ten times a second; nothing else is due.
        {"paused, no input: wake-ups", perSecond(paused.wakes), perSecond(oldPaused.wakes),
         "<= 11/s", paused.wakes <= 11.0},
        {"playing at 12 frames/s: frames drawn", perSecond(playing.frames),
         perSecond(oldPlaying.frames), "<= 15/s", playing.frames <= 15.0},
        {"playing at 12 frames/s: processor time", percent(playing.cpu), percent(oldPlaying.cpu),
         "< unpaced", playing.cpu < oldPlaying.cpu},
        {"pointer over the panel, 20 moves/s: frames drawn", perSecond(input.frames),
         perSecond(oldInput.frames), "< unpaced", input.frames < oldInput.frames},
        {"  moves whose first step drew a frame", share(input), share(oldInput), "all",
         input.moves > 0 && input.answered == input.moves},
        {"  move to that frame, median / longest",
         millis(input.wait) + " / " + millis(input.longest),
         millis(oldInput.wait) + " / " + millis(oldInput.longest), "longest <= 33 ms",
         input.longest <= scLongestAnswer},
    };
    std::cout << "\nDrawing and processor time of the animator, " << printed("%.0f", seconds)
              << " s per case, per second of wall time (the X server's share not included).\n"
              << "program = its loop; unpaced = the loop it had before: a frame every "
                 "iteration, no sleep.\n\n";
    std::vector<std::vector<std::string>> rows;
    for (const Line& line : lines)
        rows.push_back(
            {line.what, line.program, line.unpaced, line.goal, line.met ? "met" : "not met"});
    // The headings, the flags and the cells of each row must agree in number and order; the flags
    // are true for the two columns of figures.
    printTextTable({"case", "program", "unpaced", "goal", "met"}, {false, true, true, false, false},
                   rows);
}

} // namespace quelvo::bench
