#pragma once

#include "framework/Context.hpp"
#include "framework/ExposeWatch.hpp"
#include "framework/InputWait.hpp"
#include "framework/StateStack.hpp"
#include "framework/WindowFrame.hpp"
#include "framework/WindowPlacement.hpp"

#include <SFML/System/Clock.hpp>
#include <SFML/System/NonCopyable.hpp>
#include <SFML/System/Time.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace quelvo
{

/// Owns the context and the state stack and runs the fixed-step main loop.
class Application : private sf::NonCopyable
{
public:
    /// Loads the settings from `configPath`, opens the window (32 bits per
    /// pixel, key repeat off, vertical synchronisation on, icon from
    /// "textures/icon.png" when it loads) and shows one black frame. A
    /// window whose `style` lets it resize opens at the stored size (else
    /// `width` x `height`), never below the minimum, fully on the screen,
    /// maximised when it was; its size and state are stored when run() ends.
    Application(const std::string& title, int width, int height, const std::string& configPath,
                unsigned int style);

    /// Runs the main loop from `initialState` until the window closes: each
    /// iteration sleeps until the next step is due (or, while steps may pass
    /// quietly, until the last of them is due or input arrives), runs as many
    /// fixed steps of `timePerFrame` as the elapsed time holds, and draws a
    /// frame when the context's frame pacer says one is due (see iterate).
    void run(const sf::Time& timePerFrame, const std::string& initialState);

    /// What one iteration of the loop did.
    struct Iteration
    {
        std::size_t steps = 0;
        bool drew = false;
    };

    /// One iteration of run()'s loop: a sleep until the next step is due,
    /// the steps the time since `clock` was last restarted holds (restarting
    /// it), then a frame when the frame pacer says one is due. While
    /// quietSteps() is above zero the sleep lasts until the last quiet step
    /// is due, and ends early when input may be waiting. Each step due runs
    /// as a quiet one (the context objects' and states' quiet steps: nothing
    /// polled, no UI frame) while quietSteps() is above zero and no input
    /// waits; the input that ended a sleep goes to the next step after it.
    Iteration iterate(sf::Clock& clock, const sf::Time& timePerFrame);

    /// Queues `initialState` and empties the time accumulator; the first
    /// step creates the state.
    void start(const std::string& initialState);

    /// Adds `elapsed` to the accumulator and runs every whole step of
    /// `timePerFrame` it holds, closing the window when the stack empties.
    /// Each step hands the waiting window events to the frame pacer, the
    /// context objects and the states, in that order. Returns the number of
    /// steps run. (Only iterate() runs quiet steps.)
    std::size_t advance(const sf::Time& elapsed, const sf::Time& timePerFrame);

    /// How many of the coming steps may pass quietly: none while input
    /// waits, frames are asked for, a context object wants steps, or the
    /// window's input cannot be watched; else as many as the states allow.
    std::size_t quietSteps(const sf::Time& timePerFrame) const;

    /// Clears the window to black, draws the states bottom first, displays.
    void render();

    /// The settings document, the window and the attached context objects.
    Context& getContext() { return mContext; }

private:
    std::size_t runSteps(const sf::Time& elapsed, const sf::Time& timePerFrame, bool mayBeQuiet);
    void processInput();
    void resized(const sf::Vector2u& size);
    void update(const sf::Time& dt);

    Context mContext;
    StateStack mStateStack;
    sf::Time mAccumulated;
    std::unique_ptr<ExposeWatch> mExposeWatch;
    std::unique_ptr<InputWait> mInputWait;
    // Input arrived (or may have) and the next step must take it.
    bool mInputWaiting = false;
    bool mResizable;
    WindowSettings mWindowSettings;
    std::unique_ptr<WindowFrame> mFrame;
};

/// What a run is given beyond its first state.
struct RunRequest
{
    /// Handed to the states through the context.
    std::optional<LaunchRequest> launch;
    /// A line that a fatal error's report ends with (the run-time tree); none
    /// when empty.
    std::string reportLine;
};

/// The program's entry: starts the virtual file system, runs an Application
/// titled "Murvane" from `initialState`, and reports an exception that ends
/// the run as "\nEXCEPTION: <message>" on standard output, after the
/// settings have been written. Returns the process exit status: 0, or 1
/// after a reported exception.
int runApplication(const char* argv0, const std::string& initialState);

/// runApplication with the context's launch request set from `request`
/// before the first state is built, and `request.reportLine` ending the
/// report of an exception.
int runApplication(const char* argv0, const std::string& initialState, const RunRequest& request);

/// Writes the report of an error that ends the program, "\nEXCEPTION:
/// <message>", and `line` below it unless empty, on standard output.
void reportFatalError(const std::string& message, const std::string& line);

} // namespace quelvo
