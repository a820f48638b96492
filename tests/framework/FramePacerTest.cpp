/*
 * Checks when a frame has to be drawn. Events, exposure and explicit requests raise a count of
 * pending frames. frameDue, called once per loop iteration with the number of steps run, spends
 * one of them and returns true when there is something to draw. A new pacer owes one frame, so
 * tests that count later frames start from drawnPacer, which has already spent it.
 */
#include "framework/FramePacer.hpp"

#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>

using quelvo::FramePacer;

namespace
{

sf::Event eventOf(sf::Event::EventType type)
{
    sf::Event event{};
    event.type = type;
    return event;
}

// A pacer whose first frame (the window starts empty) is already drawn.
FramePacer drawnPacer()
{
    FramePacer pacer;
    EXPECT_TRUE(pacer.frameDue(1));
    EXPECT_FALSE(pacer.frameDue(1));
    return pacer;
}

// One event type and how many frames it must bring; with 0 the event asks for no drawing.
struct EventCase
{
    sf::Event::EventType type;
    int frames;
};

} // namespace

TEST(FramePacer, EachEventAsksForTheFramesOfItsKind)
{
    const EventCase cases[] = {
        {sf::Event::KeyPressed, FramePacer::scInputFrames},
        {sf::Event::KeyReleased, FramePacer::scInputFrames},
        {sf::Event::TextEntered, FramePacer::scInputFrames},
        {sf::Event::MouseWheelScrolled, FramePacer::scInputFrames},
        {sf::Event::MouseWheelMoved, FramePacer::scInputFrames},
        {sf::Event::MouseButtonPressed, FramePacer::scInputFrames},
        {sf::Event::MouseButtonReleased, FramePacer::scInputFrames},
        {sf::Event::MouseMoved, FramePacer::scInputFrames},
        {sf::Event::MouseEntered, FramePacer::scInputFrames},
        {sf::Event::MouseLeft, FramePacer::scInputFrames},
        {sf::Event::Resized, FramePacer::scWindowFrames},
        {sf::Event::GainedFocus, FramePacer::scWindowFrames},
        {sf::Event::LostFocus, FramePacer::scWindowFrames},
        {sf::Event::Closed, 0},
        {sf::Event::JoystickMoved, 0},
        {sf::Event::JoystickConnected, 0},
        {sf::Event::TouchBegan, 0},
        {sf::Event::SensorChanged, 0},
    };
    for (const EventCase& row : cases)
    {
        SCOPED_TRACE(static_cast<int>(row.type));
        // A new pacer for each row keeps the requests of one event from counting towards the next.
        FramePacer pacer = drawnPacer();
        pacer.noteEvent(eventOf(row.type));
        int drawn = 0;
        // Counts the true answers over ten iterations, which also shows that drawing stops once
        // the frames are spent.
        for (int iteration = 0; iteration < 10; ++iteration)
            drawn += pacer.frameDue(1) ? 1 : 0;
        EXPECT_EQ(drawn, row.frames);
    }
}

TEST(FramePacer, IdleStepsDrawNothingAfterTheFirstFrame)
{
    FramePacer pacer;
    EXPECT_TRUE(pacer.frameDue(1));
    for (int iteration = 0; iteration < 600; ++iteration)
        ASSERT_FALSE(pacer.frameDue(1)) << iteration;
}

TEST(FramePacer, AnIterationWithoutStepsKeepsTheFrameForOneThatHasSome)
{
    FramePacer pacer = drawnPacer();
    pacer.requestFrames();
    EXPECT_FALSE(pacer.frameDue(0));
    EXPECT_EQ(pacer.pendingFrames(), 1);
    // Three steps in one iteration still make one frame, not three.
    EXPECT_TRUE(pacer.frameDue(3));
    EXPECT_FALSE(pacer.frameDue(1));
}

TEST(FramePacer, RequestsDoNotAddUpButTheLongestHolds)
{
    FramePacer pacer = drawnPacer();
    pacer.requestFrames(3);
    pacer.requestFrames(1);
    pacer.requestFrames(0);
    pacer.requestFrames(-5);
    EXPECT_EQ(pacer.pendingFrames(), 3);
    pacer.noteExposed();
    // The larger value holds, not the sum: 3 pending frames stay 3 unless scWindowFrames is
    // greater.
    EXPECT_EQ(pacer.pendingFrames(), std::max(3, FramePacer::scWindowFrames));
}

TEST(FramePacer, APictureChangeEveryStepDrawsEveryStep)
{
    // A playing pose or a blinking cursor asks each step it changes; nothing
    // is dropped and nothing is drawn twice.
    FramePacer pacer = drawnPacer();
    int drawn = 0;
    for (int step = 0; step < 60; ++step)
    {
        if (step % 5 == 0)
            pacer.requestFrames();
        drawn += pacer.frameDue(1) ? 1 : 0;
    }
    // Steps 0, 5, 10 and so on up to 55 ask for a frame, and 60 / 5 = 12.
    EXPECT_EQ(drawn, 12);
}
