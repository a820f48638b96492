/*
 * Keeps the last X error code for trapXErrors to reset and check.
 */
#include "support/VirtualDisplay.hpp"

namespace quelvo::test
{

std::atomic<int>& lastXError()
{
    static std::atomic<int> code{0};
    return code;
}

int recordXError(Display*, XErrorEvent* event)
{
    lastXError() = event->error_code;
    // Xlib ignores this value.
    return 0;
}

} // namespace quelvo::test
