/*
 * Reads styles and poses out of the layout JSON, checks them, and works out where a cell lies on
 * its sheet. The lookups throw on a missing key or wrong type, while styleProblem() and
 * poseProblem() test the same members beforehand and answer with text. unplayableReason() uses the
 * throwing lookups, so it belongs after those checks.
 */
#include "animator/model/SheetLayout.hpp"

#include "framework/JsonConversions.hpp"
#include "framework/JsonText.hpp"

#include <algorithm>
#include <climits>

namespace quelvo
{

std::vector<std::string> keysOf(const nlohmann::json& object)
{
    // items() also walks arrays and plain values, so without this test an array would yield its
    // indices as keys.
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
    return {fromJson<int>(style.at("cols")), fromJson<int>(style.at("rows"))};
}

std::size_t frameCountOf(const nlohmann::json& pose)
{
    // size() is 0 for null, which is why poseProblem() can accept null as "frames".
    return pose.at("frames").size();
}

int cellOf(const nlohmann::json& pose, std::size_t index)
{
    return fromJson<int>(pose.at("frames").at(index));
}

bool loopsOf(const nlohmann::json& pose)
{
    // get<bool>() doesn't convert numbers: a "loop" of 1 throws.
    return pose.at("loop").get<bool>();
}

namespace
{

bool isNumber(const nlohmann::json& value)
{
    // Booleans pass because fromJson<int>() reads them as 0 or 1.
    return value.is_number() || value.is_boolean();
}

// The kind of `value` as a sentence says it: "a string", "an array", "null".
std::string wrongKind(const std::string& key, const char* expected, const nlohmann::json& value)
{
    return "'" + key + "' must be " + expected + ", is " + jsonKind(value);
}

// The problem with member `key` of `object`, which `valid` accepts.
template <typename Valid>
std::string memberProblem(const nlohmann::json& object, const std::string& key,
                          const char* expected, Valid valid)
{
    const auto member = object.find(key);
    if (member == object.end())
        return "'" + key + "' is missing";
    if (!valid(*member))
        return wrongKind(key, expected, *member);
    return "";
}

std::string prefixed(const std::string& who, const std::string& problem)
{
    // An empty problem must stay empty, since callers take any text as a failure.
    return problem.empty() ? problem : who + ": " + problem;
}

} // namespace

std::string styleProblem(const std::string& name, const nlohmann::json& style)
{
    if (!style.is_object())
        return name + ": must be an object, is " + jsonKind(style);
    // The keys are tested in a fixed order and the first failure is returned, so a style with
    // several faults reports one at a time.
    for (const char* key : {"cols", "rows"})
    {
        if (std::string problem = memberProblem(style, key, "a number", isNumber); !problem.empty())
            return prefixed(name, problem);
    }
    return prefixed(name, memberProblem(style, "poses", "an object",
                                        [](const nlohmann::json& v) { return v.is_object(); }));
}

std::string poseProblem(const std::string& style, const std::string& pose,
                        const nlohmann::json& value)
{
    const std::string who = style + "/" + pose;
    if (!value.is_object())
        return who + ": must be an object, is " + jsonKind(value);
    // "frames" is settled before its entries are read, because at() below throws when the key is
    // missing.
    std::string problem =
        memberProblem(value, "frames", "an array",
                      [](const nlohmann::json& v) { return v.is_array() || v.is_null(); });
    if (!problem.empty())
        return prefixed(who, problem);
    const nlohmann::json& frames = value.at("frames");
    for (std::size_t i = 0; i < frames.size() && frames.is_array(); ++i)
    {
        if (!isNumber(frames[i]))
            return who + ": 'frames' entry " + std::to_string(i) + " must be a number, is " +
                   jsonKind(frames[i]);
    }
    return prefixed(who, memberProblem(value, "loop", "a boolean",
                                       [](const nlohmann::json& v) { return v.is_boolean(); }));
}

std::string unplayableReason(const nlohmann::json& style, const nlohmann::json& pose)
{
    const sf::Vector2i grid = gridOf(style);
    // A grid side may be zero or negative and still pass styleProblem(), which tests only the
    // type. Catching it here matters because cellRect() divides by both sides.
    if (grid.x < 1 || grid.y < 1)
        return "This style's grid has no cells.";
    if (frameCountOf(pose) == 0)
        return "This pose has no frames.";
    return "";
}

sf::IntRect cellRect(const sf::Vector2u& sheetSize, const sf::Vector2i& grid, int cell)
{
    // The division drops any remainder: 100 pixels in 3 columns give cells 33 wide, and the last
    // pixel column belongs to no cell.
    const unsigned int width = sheetSize.x / static_cast<unsigned int>(grid.x);
    const unsigned int height = sheetSize.y / static_cast<unsigned int>(grid.y);
    // In 64 bits: a cell far past the grid must not overflow.
    const long long left = static_cast<long long>(cell % grid.x) * width;
    // In a 4 x 2 grid, cell 9 has column 1 and row 2, so its top is two cell heights down, at or
    // near the sheet's lower edge. Cell -1 gives column -1 and row 0, left of the sheet.
    const long long top = static_cast<long long>(cell / grid.x) * height;
    // Clamping before the cast keeps a huge offset at the int limit, where a bare cast could wrap
    // it back onto the sheet.
    const auto clampToInt = [](long long v)
    { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return {clampToInt(left), clampToInt(top), static_cast<int>(width), static_cast<int>(height)};
}

} // namespace quelvo
