#include "framework/WindowFrame.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quelvo
{

namespace
{

::Display* asDisplay(void* display)
{
    return static_cast<::Display*>(display);
}

} // namespace

WindowFrame::WindowFrame(unsigned long window) : mWindow(window)
{
    if (window != 0)
        mDisplay = XOpenDisplay(nullptr);
}

WindowFrame::~WindowFrame()
{
    if (mDisplay != nullptr)
        XCloseDisplay(asDisplay(mDisplay));
}

sf::Vector2u WindowFrame::screenSize()
{
    // Not through the windowing library's shared connection: a process
    // forked from one that holds it would talk over its parent's socket.
    ::Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {0, 0};
    const int screen = DefaultScreen(display);
    const sf::Vector2u size(static_cast<unsigned int>(DisplayWidth(display, screen)),
                            static_cast<unsigned int>(DisplayHeight(display, screen)));
    XCloseDisplay(display);
    return size;
}

void WindowFrame::setMinimumSize(const sf::Vector2u& size)
{
    if (mDisplay == nullptr)
        return;
    ::Display* const display = asDisplay(mDisplay);
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr)
        return;
    long supplied = 0;
    // The library's own hints (its position) are kept; only the minimum is
    // added.
    XGetWMNormalHints(display, mWindow, hints, &supplied);
    hints->flags |= PMinSize;
    hints->min_width = static_cast<int>(size.x);
    hints->min_height = static_cast<int>(size.y);
    XSetWMNormalHints(display, mWindow, hints);
    XFree(hints);
    XFlush(display);
}

bool WindowFrame::isMaximized() const
{
    if (mDisplay == nullptr)
        return false;
    ::Display* const display = asDisplay(mDisplay);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, mWindow, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) != Success ||
        data == nullptr)
        return false;
    bool foundVertical = false;
    bool foundHorizontal = false;
    if (type == XA_ATOM && format == 32)
    {
        // Format 32 properties arrive as longs, whatever their width.
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
        {
            foundVertical = foundVertical || atoms[i] == vertical;
            foundHorizontal = foundHorizontal || atoms[i] == horizontal;
        }
    }
    XFree(data);
    return foundVertical && foundHorizontal;
}

void WindowFrame::maximize()
{
    if (mDisplay == nullptr)
        return;
    ::Display* const display = asDisplay(mDisplay);
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom maximized[2] = {XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                               XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
    // A window manager takes a window's first state from the property it
    // finds when the window is mapped, and the windowing library maps the
    // window as it makes it: withdrawn, the window is given the state and
    // mapped again. Without a window manager the property stays as the
    // program's wish and nothing else changes.
    XWithdrawWindow(display, mWindow, DefaultScreen(display));
    XChangeProperty(display, mWindow, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(maximized), 2);
    XMapWindow(display, mWindow);
    // Some managers set the state of a window they map themselves and
    // change it only when asked: the request reaches them after the map,
    // for the window they now manage.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = mWindow;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = static_cast<long>(maximized[0]);
    event.xclient.data.l[2] = static_cast<long>(maximized[1]);
    event.xclient.data.l[3] = 1; // a normal application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

} // namespace quelvo
