#include "framework/ExposeWatch.hpp"

#include <X11/Xlib.h>

namespace quelvo
{

namespace
{

::Display* asDisplay(void* display)
{
    return static_cast<::Display*>(display);
}

} // namespace

ExposeWatch::ExposeWatch(unsigned long window) : mDisplay(nullptr)
{
    if (window == 0)
        return;
    ::Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    // Several clients may each select exposure on one window; this selection
    // is this connection's own and leaves the window's connection as it was.
    XSelectInput(display, static_cast<::Window>(window), ExposureMask);
    XFlush(display);
    mDisplay = display;
}

ExposeWatch::~ExposeWatch()
{
    if (mDisplay != nullptr)
        XCloseDisplay(asDisplay(mDisplay));
}

int ExposeWatch::descriptor() const
{
    return mDisplay == nullptr ? -1 : ConnectionNumber(asDisplay(mDisplay));
}

bool ExposeWatch::takeExposed()
{
    if (mDisplay == nullptr)
        return false;
    ::Display* const display = asDisplay(mDisplay);
    bool exposed = false;
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose)
            exposed = true;
    }
    return exposed;
}

} // namespace quelvo
