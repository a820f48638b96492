#pragma once

#include <SFML/System/NonCopyable.hpp>

namespace quelvo
{

/// Tells when a window has been uncovered and its content must be drawn
/// again. The windowing library drops these notices, and a program that only
/// draws when its picture changes would otherwise leave a stale or empty
/// window behind another one that moved away. It listens on a display
/// connection of its own, so it never takes events the window's own
/// connection expects.
class ExposeWatch : private sf::NonCopyable
{
public:
    /// Watches the X window `window` on the display named by DISPLAY. When no
    /// connection can be made the watch stays inert: takeExposed() is always
    /// false. The window must outlive the watch.
    explicit ExposeWatch(unsigned long window);

    /// Closes the watch's own display connection.
    ~ExposeWatch();

    /// Reads every notice waiting, without blocking; true when any says the
    /// window was uncovered since the last call.
    bool takeExposed();

    /// The descriptor of the watch's connection, readable when a notice
    /// arrives; -1 when not connected.
    int descriptor() const;

    /// True when the watch is connected.
    bool isWatching() const { return mDisplay != nullptr; }

private:
    void* mDisplay;
};

} // namespace quelvo
