/*
 * Reads a window's title through Xlib, trying the UTF-8 property first and the older name
 * property, converted to UTF-8, when the first yields nothing.
 */
#include "support/WindowTitle.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quelvo::test
{

std::string windowTitle(Display* display, unsigned long window)
{
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The limit counts 32-bit units, so at most 16384 bytes are read. A property of another type
    // returns no items and leads to the fallback.
    if (XGetWindowProperty(display, window, netWmName, 0, 4096, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    if (!title.empty())
        return title;

    XTextProperty property{};
    if (XGetWMName(display, window, &property) == 0 || property.value == nullptr)
        return title;
    char** list = nullptr;
    int listCount = 0;
    // A positive result counts characters that could not be converted; the list is still usable,
    // so only negative results are failures.
    if (Xutf8TextPropertyToTextList(display, &property, &list, &listCount) >= Success &&
        list != nullptr)
    {
        if (listCount > 0)
            title = list[0];
        XFreeStringList(list);
    }
    XFree(property.value);
    return title;
}

std::string windowTitle(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    const std::string title = windowTitle(display, window);
    XCloseDisplay(display);
    return title;
}

} // namespace quelvo::test
