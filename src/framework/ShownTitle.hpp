#pragma once

#include <SFML/Window/Window.hpp>

#include <string>

namespace quelvo
{

/// The window's title as last set. Setting a title costs a round of
/// window-system calls; only a change is worth one.
class ShownTitle
{
public:
    /// Gives `window` the title `title` unless it has it already.
    void show(sf::Window& window, const std::string& title)
    {
        if (title == mTitle)
            return;
        window.setTitle(sf::String(title));
        mTitle = title;
    }

private:
    std::string mTitle;
};

} // namespace quelvo
