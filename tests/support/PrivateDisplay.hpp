#pragma once

// A display of the process's own: an Xvfb that only this process draws on, moves the pointer of,
// types into and takes focus on. Tests that run side by side then never see each other's
// windows, warps or focus changes.

#include <string>

namespace quelvo::test
{

/// Starts a virtual X server of the suite's screen size (1280 x 720) for the rest of this
/// process, and points DISPLAY at it (WAYLAND_DISPLAY is unset), so that every window and
/// connection the process opens after this goes there. Returns its name (":N"). The server ends
/// with the process, after every connection to it: stopping it earlier would end the process
/// through Xlib's handler of a lost server. Throws std::runtime_error when it cannot start.
/// Call it from the main thread, before anything opens the display; later calls return the
/// first one's display.
std::string usePrivateDisplay();

} // namespace quelvo::test
