#include "support/PrivateDisplay.hpp"

#include "support/VirtualDisplay.hpp"

#include <cstdlib>
#include <system_error>

namespace quelvo::test
{

std::string usePrivateDisplay()
{
    // Never destroyed: the server lives as long as the process (it is started to die with it),
    // and so does the harness's connection to it.
    static VirtualDisplay* display = nullptr;
    if (display != nullptr)
        return display->name();
    const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                      ("murvane-display-" + std::to_string(getpid()) + ".log");
    display = new VirtualDisplay(log);
    // The server has what it writes open; the name goes, so that no run leaves one behind.
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
    setenv("DISPLAY", display->name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return display->name();
}

} // namespace quelvo::test
