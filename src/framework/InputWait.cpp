#include "framework/InputWait.hpp"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace quelvo
{

InputWait::InputWait() : mDisplay(glXGetCurrentDisplay()), mDescriptors()
{
    // The windowing library keeps one display connection for its windows and
    // their GLX contexts; the context current now reaches it through GLX's own
    // public call, so its events are seen without the library handing it out.
    if (mDisplay != nullptr)
        mDescriptors.push_back(ConnectionNumber(static_cast<::Display*>(mDisplay)));
}

void InputWait::watch(int descriptor)
{
    if (descriptor >= 0)
        mDescriptors.push_back(descriptor);
}

void InputWait::eventsRead()
{
    if (mDisplay != nullptr)
        mLeftQueued = XEventsQueued(static_cast<::Display*>(mDisplay), QueuedAlready);
}

bool InputWait::wait(sf::Time timeout)
{
    // Events Xlib has already read (during a reply, a swap) wait in its queue,
    // where no descriptor shows them.
    if (mDisplay != nullptr &&
        XEventsQueued(static_cast<::Display*>(mDisplay), QueuedAlready) > mLeftQueued)
        return true;
    std::vector<pollfd> watched;
    for (int descriptor : mDescriptors)
        watched.push_back({descriptor, POLLIN, 0});
    const int millis =
        static_cast<int>(std::max<sf::Int64>(0, (timeout.asMicroseconds() + 999) / 1000));
    int ready = 0;
    do
        ready = ::poll(watched.data(), watched.size(), millis);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

} // namespace quelvo
