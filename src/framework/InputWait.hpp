#pragma once

#include <SFML/System/NonCopyable.hpp>
#include <SFML/System/Time.hpp>

#include <vector>

namespace quelvo
{

/// Sleeps until input may be waiting for the window or a time has passed,
/// whichever comes first, so an idle loop wakes for a key or a click at once
/// and otherwise only when something is due. It watches the X connection of
/// the OpenGL context current when it is made (the window's, whose events
/// the windowing library reads) and any other descriptors it is given.
class InputWait : private sf::NonCopyable
{
public:
    /// Watches the connection of the current OpenGL context's display. With
    /// none (no context current, or a library that does not draw through
    /// GLX), the wait cannot see input: canSeeInput() is false.
    InputWait();

    /// Also wakes when `descriptor` can be read (another connection of the
    /// program's own); a negative one is ignored.
    void watch(int descriptor);

    /// True when waits end at input; false when they can only sleep.
    bool canSeeInput() const { return mDisplay != nullptr; }

    /// The window's events have just been read: those still queued are not
    /// the reader's (other windows' of the same connection) and stay, so only
    /// events queued beyond them count as input from now on.
    void eventsRead();

    /// Returns true at once when new events wait in the window's queue (see
    /// eventsRead), else sleeps until a watched descriptor can be read (true) or `timeout`
    /// has passed (false). Reads nothing: the events stay for their reader.
    /// A non-positive timeout only looks.
    bool wait(sf::Time timeout);

private:
    void* mDisplay;
    std::vector<int> mDescriptors;
    int mLeftQueued = 0;
};

} // namespace quelvo
