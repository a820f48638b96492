#pragma once

#include <X11/Xlib.h>

#include <stdexcept>
#include <string>

namespace quelvo::test
{

/// A connection of the test's own to the X display `name`, closed with it: for reading and
/// sending what the harness's own connection should not see or mix with.
class XConnection
{
public:
    /// Throws when the display cannot be opened.
    explicit XConnection(const std::string& name) : mDisplay(XOpenDisplay(name.c_str()))
    {
        if (mDisplay == nullptr)
            throw std::runtime_error("test: cannot connect to " + name);
    }
    ~XConnection() { XCloseDisplay(mDisplay); }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* get() const { return mDisplay; }
    Atom atom(const char* name) const { return XInternAtom(mDisplay, name, False); }

private:
    Display* mDisplay;
};

} // namespace quelvo::test
