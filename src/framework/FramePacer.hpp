#pragma once

#include <cstddef>

namespace sf
{
class Event;
}

namespace quelvo
{

/// Decides which iterations of the main loop draw a frame. The fixed steps
/// run regardless; a frame is drawn only when something asked for one: an
/// event (see framesFor), an uncovered window, or a part whose picture
/// changed. Nothing here knows the screen, so the table is tested without a
/// window.
class FramePacer
{
public:
    /// The frames an input event asks for: the one showing its effect, and a
    /// few more because the UI settles hover, focus and popups a frame or
    /// two after the input that caused them.
    static constexpr int scInputFrames = 4;
    /// The frames a window event asks for (resize, focus, uncovered).
    static constexpr int scWindowFrames = 2;

    /// A pacer that wants the first frame: the window shows nothing yet.
    FramePacer();

    /// The number of frames `event` asks for, counting the one of the step
    /// it arrives in: scInputFrames for keys, text, mouse buttons, wheel,
    /// motion and the pointer entering or leaving; scWindowFrames for a
    /// resize or a focus change; none for the rest (a close request changes
    /// no picture, nor do joysticks, touches or sensors, which the program
    /// does not use).
    static int framesFor(const sf::Event& event);

    /// Asks for the frames `event` asks for (see framesFor).
    void noteEvent(const sf::Event& event);

    /// The window, or part of it, was uncovered and must be drawn again.
    void noteExposed();

    /// Asks that the next `count` iterations that run a step draw a frame;
    /// an earlier, longer request is kept. A count below 1 asks nothing.
    void requestFrames(int count = 1);

    /// Called once per loop iteration after its steps: true when this
    /// iteration should draw, which uses up one requested frame. An
    /// iteration that ran no step draws nothing, as nothing new was shown.
    bool frameDue(std::size_t steps);

    /// The frames still asked for.
    int pendingFrames() const { return mPending; }

private:
    int mPending;
};

} // namespace quelvo
