#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace quelvo::test
{

/// The title of `window` on `display` as UTF-8: the window manager's UTF-8
/// name when set, else the plain name; empty when it has none. A window that
/// may be gone raises an X error: trap it around the call.
std::string windowTitle(Display* display, unsigned long window);

/// The title of a window of this process, through a display connection of
/// its own; empty when the display cannot be opened.
std::string windowTitle(unsigned long window);

} // namespace quelvo::test
