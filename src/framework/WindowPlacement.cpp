/*
 * Moves the window's size and maximised flag between the config's JSON document and a plain value,
 * and computes the first window's rectangle. Reading checks the type and range of what is stored
 * but not the minimum size, so a size fresh from read can still be too small until firstPlacement
 * or atLeastMinimum grows it.
 */
#include "framework/WindowPlacement.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

namespace quelvo
{

namespace
{

std::optional<unsigned int> storedSide(const nlohmann::json& document, const char* key)
{
    const nlohmann::json::json_pointer pointer(key);
    if (!document.contains(pointer) || !document.at(pointer).is_number_integer())
        return std::nullopt;
    const auto value = document.at(pointer).get<long long>();
    if (value <= 0 || value > 100000)
        return std::nullopt;
    return static_cast<unsigned int>(value);
}

} // namespace

WindowSettings WindowSettings::read(const JsonFileWrapper& config)
{
    WindowSettings settings;
    const nlohmann::json& document = config.getJson();
    if (!document.is_object())
        return settings;
    const std::optional<unsigned int> width = storedSide(document, scWidthKey);
    const std::optional<unsigned int> height = storedSide(document, scHeightKey);
    // Both sides or neither: a valid width of 1000 without a valid height leaves the size at 1280
    // x 720.
    if (width && height)
        settings.size = {*width, *height};
    const nlohmann::json::json_pointer maximized(scMaximizedKey);
    if (document.contains(maximized) && document.at(maximized).is_boolean())
        settings.maximized = document.at(maximized).get<bool>();
    return settings;
}

void WindowSettings::write(JsonFileWrapper& config) const
{
    const WindowSettings defaults;
    const nlohmann::json& document = config.getJson();
    const bool stored =
        document.is_object() && (document.contains(nlohmann::json::json_pointer(scWidthKey)) ||
                                 document.contains(nlohmann::json::json_pointer(scMaximizedKey)));
    // Once stored, default values are written too; otherwise a window put back to 1280 x 720 would
    // reopen at its old size.
    if (!stored && size == defaults.size && maximized == defaults.maximized)
        return;
    config.set<int>(scWidthKey, static_cast<int>(size.x));
    config.set<int>(scHeightKey, static_cast<int>(size.y));
    config.set<bool>(scMaximizedKey, maximized);
}

sf::Vector2u atLeastMinimum(const sf::Vector2u& size)
{
    return {std::max(size.x, WindowSettings::scMinWidth),
            std::max(size.y, WindowSettings::scMinHeight)};
}

FirstPlacement firstPlacement(const sf::Vector2u& wanted, const sf::Vector2u& screen)
{
    FirstPlacement placement;
    const sf::Vector2u grown = atLeastMinimum(wanted);
    // The minimum wins over the screen: 1280 x 720 on a 1024 x 600 screen is cut to 1024 x 600,
    // then grown to 1024 x 720.
    placement.size = atLeastMinimum({std::min(grown.x, screen.x), std::min(grown.y, screen.y)});
    // The comparison guards the unsigned subtraction, which would wrap for a side larger than the
    // screen; 1280 on 1920 gives 320.
    const auto centred = [](unsigned int side, unsigned int screenSide)
    { return side >= screenSide ? 0 : static_cast<int>((screenSide - side) / 2); };
    placement.position = {centred(placement.size.x, screen.x), centred(placement.size.y, screen.y)};
    return placement;
}

} // namespace quelvo
