#pragma once

#include "framework/JsonFileWrapper.hpp"

#include <SFML/System/Vector2.hpp>

namespace quelvo
{

/// The window's size and state between runs, and where the first window
/// goes. The keys are optional: a file without them opens the window at its
/// default size, and they are written only once the window has been resized
/// or maximised.
struct WindowSettings
{
    static constexpr const char* scWidthKey = "/windowWidth";
    static constexpr const char* scHeightKey = "/windowHeight";
    static constexpr const char* scMaximizedKey = "/windowMaximized";

    static constexpr unsigned int scDefaultWidth = 1280;
    static constexpr unsigned int scDefaultHeight = 720;
    /// The smallest window that still shows the whole control panel beside
    /// a canvas.
    static constexpr unsigned int scMinWidth = 800;
    static constexpr unsigned int scMinHeight = 720;

    /// The size when not maximised.
    sf::Vector2u size{scDefaultWidth, scDefaultHeight};
    bool maximized = false;

    /// The stored values; a missing key or one of another kind keeps its
    /// default.
    static WindowSettings read(const JsonFileWrapper& config);

    /// Stores the values when they differ from the defaults or are stored
    /// already.
    void write(JsonFileWrapper& config) const;
};

/// `size` grown to the minimum where it is smaller.
sf::Vector2u atLeastMinimum(const sf::Vector2u& size);

/// Where the first window goes and how large it is on a screen of `screen`
/// pixels: `wanted` grown to the minimum and shrunk to the screen (never
/// below the minimum), centred, its top-left corner on the screen.
struct FirstPlacement
{
    sf::Vector2u size;
    sf::Vector2i position;
};
FirstPlacement firstPlacement(const sf::Vector2u& wanted, const sf::Vector2u& screen);

} // namespace quelvo
