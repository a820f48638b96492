#pragma once

#include <SFML/System/NonCopyable.hpp>
#include <SFML/System/Vector2.hpp>

namespace quelvo
{

/// What the windowing library does not offer about a window's frame: its
/// smallest size as a hint to the window manager, and whether it is (or
/// should be) maximised. Talks to the X server on a connection of its own;
/// without one it does nothing and says the window is not maximised.
class WindowFrame : private sf::NonCopyable
{
public:
    /// For the X window `window`, which must outlive the frame.
    explicit WindowFrame(unsigned long window);
    ~WindowFrame();

    /// The default screen's size on the display named by DISPLAY, asked on
    /// a connection of its own; (0, 0) without one.
    static sf::Vector2u screenSize();

    /// Tells the window manager the window's smallest size.
    void setMinimumSize(const sf::Vector2u& size);

    /// Whether the window manager shows the window maximised both ways.
    bool isMaximized() const;

    /// Asks for the window to be maximised as it is first shown: the state
    /// a window manager maximises it by (nothing changes without one, but
    /// the window carries the wish). For a window that was just made.
    void maximize();

private:
    void* mDisplay = nullptr;
    unsigned long mWindow = 0;
};

} // namespace quelvo
