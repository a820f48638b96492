#include "framework/Application.hpp"

#include "framework/LibraryErrors.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/System/Sleep.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/WindowStyle.hpp>
#include <physfs.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>

namespace quelvo
{

Application::Application(const std::string& title, int width, int height,
                         const std::string& configPath, unsigned int style)
    : mContext(configPath), mStateStack(mContext), mAccumulated(sf::Time::Zero), mExposeWatch(),
      mResizable((style & sf::Style::Resize) != 0), mWindowSettings(), mFrame()
{
    sf::Vector2u size(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    std::optional<FirstPlacement> placement;
    if (mResizable)
    {
        mWindowSettings = WindowSettings::read(mContext.config);
        sf::Vector2u screen = WindowFrame::screenSize();
        // Without a screen to measure, the window is only kept at its size.
        if (screen.x == 0 || screen.y == 0)
            screen = atLeastMinimum(mWindowSettings.size);
        placement = firstPlacement(mWindowSettings.size, screen);
        size = placement->size;
    }
    mContext.window.create(sf::VideoMode(size.x, size.y, 32), sf::String(title), style,
                           sf::ContextSettings());
    if (placement)
    {
        mContext.window.setPosition(placement->position);
        mFrame = std::make_unique<WindowFrame>(mContext.window.getSystemHandle());
        mFrame->setMinimumSize({WindowSettings::scMinWidth, WindowSettings::scMinHeight});
        if (mWindowSettings.maximized)
            mFrame->maximize();
    }
    mContext.window.setKeyRepeatEnabled(false);
    mContext.window.setVerticalSyncEnabled(true);
    mExposeWatch = std::make_unique<ExposeWatch>(mContext.window.getSystemHandle());
    // The window's context is current after its creation: the wait finds the
    // window's own connection through it.
    mContext.window.setActive(true);
    mInputWait = std::make_unique<InputWait>();
    mInputWait->watch(mExposeWatch->descriptor());

    sf::Image icon;
    if (icon.loadFromFile("textures/icon.png"))
    {
        mContext.window.setIcon(icon.getSize().x, icon.getSize().y, icon.getPixelsPtr());
    }

    mContext.window.clear(sf::Color(0, 0, 0, 255));
    mContext.window.display();
}

void Application::run(const sf::Time& timePerFrame, const std::string& initialState)
{
    sf::Clock clock;
    start(initialState);
    while (mContext.window.isOpen())
        iterate(clock, timePerFrame);
    if (mResizable)
        mWindowSettings.write(mContext.config);
}

Application::Iteration Application::iterate(sf::Clock& clock, const sf::Time& timePerFrame)
{
    // Sleeping, not spinning, until the next step is due: without vertical
    // sync no more frames are drawn than steps run. Sleeping first lets the
    // frame follow the step that asked for it at once. While the coming steps
    // may pass quietly, the sleep lasts until the last of them is due, and
    // input ends it early.
    const std::size_t quiet = quietSteps(timePerFrame);
    const sf::Time untilDue =
        timePerFrame * static_cast<sf::Int64>(std::max<std::size_t>(quiet, 1)) - mAccumulated -
        clock.getElapsedTime();
    bool input = false;
    if (quiet == 0)
    {
        if (untilDue > sf::Time::Zero)
            sf::sleep(untilDue);
    }
    else
    {
        input = mInputWait->wait(untilDue);
    }
    Iteration iteration;
    iteration.steps = runSteps(clock.restart(), timePerFrame, true);
    // The steps due before the input arrived passed as they would have; the
    // input is the next step's, which runs in full.
    mInputWaiting = mInputWaiting || input;
    iteration.drew = mContext.frames.frameDue(iteration.steps);
    if (iteration.drew)
        render();
    return iteration;
}

std::size_t Application::quietSteps(const sf::Time& timePerFrame) const
{
    // Without a view of the window's input, every step must look for it.
    if (mInputWaiting || !mInputWait || !mInputWait->canSeeInput() ||
        mContext.frames.pendingFrames() > 0 || mContext.wantsSteps())
        return 0;
    return mStateStack.quietSteps(timePerFrame);
}

void Application::start(const std::string& initialState)
{
    mAccumulated = sf::Time::Zero;
    mStateStack.pushState(initialState);
}

std::size_t Application::advance(const sf::Time& elapsed, const sf::Time& timePerFrame)
{
    return runSteps(elapsed, timePerFrame, false);
}

std::size_t Application::runSteps(const sf::Time& elapsed, const sf::Time& timePerFrame,
                                  bool mayBeQuiet)
{
    std::size_t steps = 0;
    mAccumulated += elapsed;
    while (mAccumulated >= timePerFrame)
    {
        mAccumulated -= timePerFrame;
        if (mayBeQuiet && quietSteps(timePerFrame) > 0)
        {
            mContext.quietStep(timePerFrame);
            mStateStack.updateQuiet(timePerFrame);
        }
        else
        {
            processInput();
            update(timePerFrame);
        }
        ++steps;
        if (mStateStack.isEmpty())
            mContext.window.close();
    }
    return steps;
}

void Application::processInput()
{
    mInputWaiting = false;
    sf::Event event;
    while (mContext.window.pollEvent(event))
    {
        if (event.type == sf::Event::Resized)
            resized({event.size.width, event.size.height});
        mContext.frames.noteEvent(event);
        mContext.handleEvent(event);
        mStateStack.handleEvent(event);
    }
    if (mInputWait)
        mInputWait->eventsRead();
    if (mExposeWatch && mExposeWatch->takeExposed())
        mContext.frames.noteExposed();
}

void Application::resized(const sf::Vector2u& size)
{
    // One window pixel stays one pixel of the picture at every size.
    mContext.window.setView(
        sf::View(sf::FloatRect(0.f, 0.f, static_cast<float>(size.x), static_cast<float>(size.y))));
    if (!mResizable)
        return;
    // Without a window manager to keep the minimum, the window keeps it.
    const sf::Vector2u least = atLeastMinimum(size);
    if (least != size)
        mContext.window.setSize(least);
    mWindowSettings.maximized = mFrame && mFrame->isMaximized();
    // A maximised window's size is the screen's; the size it returns to is
    // the one kept.
    if (!mWindowSettings.maximized && least == size)
        mWindowSettings.size = size;
}

void Application::update(const sf::Time& dt)
{
    mContext.preUpdate(dt);
    mStateStack.update(dt);
    mContext.postUpdate(dt);
}

void Application::render()
{
    mContext.window.clear(sf::Color(0, 0, 0, 255));
    mStateStack.draw();
    mContext.window.display();
}

int runApplication(const char* argv0, const std::string& initialState)
{
    return runApplication(argv0, initialState, RunRequest{});
}

int runApplication(const char* argv0, const std::string& initialState, const RunRequest& request)
{
    PHYSFS_init(argv0);
    // The loop paces itself, so a display without vertical sync (virtual
    // displays, many remote desktops) loses nothing the user should hear of.
    const LibraryErrors libraryErrors(sf::err(), {"Setting vertical sync not supported"});
    int status = 0;
    try
    {
        // A title bar, a close button, and a frame that resizes and
        // maximises.
        Application application("Murvane", static_cast<int>(WindowSettings::scDefaultWidth),
                                static_cast<int>(WindowSettings::scDefaultHeight),
                                "json/config.json", sf::Style::Default);
        application.getContext().launch = request.launch;
        application.run(sf::seconds(1.f / 60.f), initialState);
    }
    catch (const std::exception& error)
    {
        // A failed run must not look like a success to whoever started it.
        reportFatalError(error.what(), request.reportLine);
        status = 1;
    }
    PHYSFS_deinit();
    return status;
}

void reportFatalError(const std::string& message, const std::string& line)
{
    std::cout << "\nEXCEPTION: " << message << std::endl;
    if (!line.empty())
        std::cout << line << std::endl;
}

} // namespace quelvo
