/*
 * Looks up styles and poses in the layouts JSON, and works out which part of a sheet a cell covers
 * and when the next frame is due. Lookups use at(), so a missing name throws. cellRect() and
 * stepFrameClock() divide by the grid and the frame count, so they need a style and pose for which
 * unplayableReason() is empty.
 */
#include "animator/SheetLayout.hpp"

#include "framework/JsonFileWrapper.hpp"

#include <algorithm>
#include <climits>

namespace quelvo
{

std::vector<std::string> keysOf(const nlohmann::json& object)
{
    // items() also walks arrays, giving indices as keys, so a non-object has to be turned away
    // here.
    if (!object.is_object())
    {
        throw nlohmann::json::type_error::create(
            302, std::string("type must be object, but is ") + object.type_name(), &object);
    }
    std::vector<std::string> keys;
    keys.reserve(object.size());
    for (const auto& member : object.items())
        keys.push_back(member.key());
    return keys;
}

const nlohmann::json& styleOf(const nlohmann::json& layouts, const std::string& style)
{
    return layouts.at(style);
}

const nlohmann::json& poseOf(const nlohmann::json& layouts, const std::string& style,
                             const std::string& pose)
{
    return styleOf(layouts, style).at("poses").at(pose);
}

sf::Vector2i gridOf(const nlohmann::json& style)
{
    return {detail::fromJson<int>(style.at("cols")), detail::fromJson<int>(style.at("rows"))};
}

std::size_t frameCountOf(const nlohmann::json& pose)
{
    return pose.at("frames").size();
}

int cellOf(const nlohmann::json& pose, std::size_t index)
{
    return detail::fromJson<int>(pose.at("frames").at(index));
}

bool loopsOf(const nlohmann::json& pose)
{
    return pose.at("loop").get<bool>();
}

std::string unplayableReason(const nlohmann::json& style, const nlohmann::json& pose)
{
    const sf::Vector2i grid = gridOf(style);
    if (grid.x < 1 || grid.y < 1)
        return "This style's grid has no cells.";
    if (frameCountOf(pose) == 0)
        return "This pose has no frames.";
    return "";
}

sf::IntRect cellRect(const sf::Vector2u& sheetSize, const sf::Vector2i& grid, int cell)
{
    // Integer division: a 100 pixel wide sheet in 3 columns has cells of 33, and the last pixel
    // belongs to none.
    const unsigned int width = sheetSize.x / static_cast<unsigned int>(grid.x);
    const unsigned int height = sheetSize.y / static_cast<unsigned int>(grid.y);
    // In 64 bits: a cell far past the grid must not overflow.
    const long long left = static_cast<long long>(cell % grid.x) * width;
    // Cells count row by row from 0: in 3 columns, cell 7 is column 1 of row 2.
    const long long top = static_cast<long long>(cell / grid.x) * height;
    const auto clampToInt = [](long long v)
    { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return {clampToInt(left), clampToInt(top), static_cast<int>(width), static_cast<int>(height)};
}

void stepFrameClock(const nlohmann::json& pose, float dt, int frameSpeed, int& currentFrame,
                    float& frameTime, bool& paused)
{
    frameTime += dt;
    // Speed 0 gives an infinite interval: the clock never reaches it.
    const float interval = 1.f / static_cast<float>(frameSpeed);
    if (frameTime < interval)
        return;

    // One frame per call at most, with the rest carried over: at speed 10, a frameTime of 0.25
    // moves one frame and leaves about 0.15.
    frameTime -= interval;
    currentFrame += 1;
    const std::size_t count = frameCountOf(pose);
    // Without looping, the step from frame 3 of 4 reaches 4, goes back to 3 and pauses.
    if (static_cast<std::size_t>(currentFrame) == count && !loopsOf(pose))
    {
        currentFrame = static_cast<int>(count) - 1;
        paused = true;
        return;
    }
    currentFrame = static_cast<int>(static_cast<unsigned int>(currentFrame) %
                                    static_cast<unsigned int>(count));
}

} // namespace quelvo
