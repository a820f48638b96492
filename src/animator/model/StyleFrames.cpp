/*
 * Gives the source rectangle and whole size of a style's frames, whether the style is cut by a
 * grid or lists its own rectangles, and decides which sheets a style claims. hasFrameRects() picks
 * between the two kinds. For styles with rectangles, frameRectsProblem() should pass before
 * frameOf() reads them, because frameOf() converts the members without checking. frameRectJson()
 * writes the entries that frameOf() reads.
 */
#include "animator/model/StyleFrames.hpp"

#include "animator/model/SheetLayout.hpp"
#include "animator/model/TextFilter.hpp"
#include "framework/JsonConversions.hpp"

namespace quelvo
{

namespace
{

int intOr(const nlohmann::json& object, const char* key, int otherwise)
{
    const auto member = object.find(key);
    return member == object.end() ? otherwise : fromJson<int>(*member);
}

bool isRect(const nlohmann::json& entry)
{
    if (!entry.is_object())
        return false;
    for (const char* key : {"x", "y", "w", "h", "offsetX", "offsetY", "width", "height"})
    {
        const auto member = entry.find(key);
        // The one-letter keys x, y, w and h are required; the longer ones may be absent, but must
        // be numbers when present.
        const bool needed = key[1] == '\0';
        if (member == entry.end() ? needed : !member->is_number())
            return false;
    }
    const auto rotated = entry.find("rotated");
    return rotated == entry.end() || rotated->is_boolean();
}

} // namespace

bool hasFrameRects(const nlohmann::json& style)
{
    // A style with only "importProblem" counts too, so that frameRectsProblem() gets to report it.
    return style.is_object() && (style.contains("rects") || style.contains("importProblem"));
}

nlohmann::json frameRectJson(const FrameRect& frame)
{
    nlohmann::json entry = {{"x", frame.source.left},
                            {"y", frame.source.top},
                            {"w", frame.source.width},
                            {"h", frame.source.height}};
    const sf::Vector2i upright = frame.upright();
    // The four trim members are written together, and only when the frame differs from what
    // frameOf() assumes without them: offset 0, 0 and the upright size.
    if (frame.offset != sf::Vector2i() || frame.size != upright)
    {
        entry["offsetX"] = frame.offset.x;
        entry["offsetY"] = frame.offset.y;
        entry["width"] = frame.size.x;
        entry["height"] = frame.size.y;
    }
    if (frame.rotated)
        entry["rotated"] = true;
    return entry;
}

std::string frameRectsProblem(const std::string& name, const nlohmann::json& style)
{
    // This comes before "rects" is read, since a style with "importProblem" may have no "rects"
    // and at() would throw.
    const auto problem = style.find("importProblem");
    if (problem != style.end())
        return problem->is_string() ? problem->get<std::string>() : name + ": cannot be read";
    const nlohmann::json& rects = style.at("rects");
    if (!rects.is_array())
        return name + ": 'rects' must be an array";
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        if (!isRect(rects[i]))
            return name + ": 'rects' entry " + std::to_string(i) + " is not a rectangle";
    }
    const auto poses = style.find("poses");
    if (poses == style.end())
        return name + ": 'poses' is missing";
    if (!poses->is_object())
        return name + ": 'poses' must be an object";
    return "";
}

FrameRect frameOf(const nlohmann::json& style, const sf::Vector2u& sheetSize, int cell)
{
    FrameRect frame;
    if (!hasFrameRects(style))
    {
        frame.source = cellRect(sheetSize, gridOf(style), cell);
        frame.size = {frame.source.width, frame.source.height};
        return frame;
    }
    const nlohmann::json& rects = style.at("rects");
    // A cell outside the list yields the default-constructed frame rather than an error.
    if (cell < 0 || static_cast<std::size_t>(cell) >= rects.size())
        return frame;
    const nlohmann::json& entry = rects[static_cast<std::size_t>(cell)];
    frame.source = {fromJson<int>(entry.at("x")), fromJson<int>(entry.at("y")),
                    fromJson<int>(entry.at("w")), fromJson<int>(entry.at("h"))};
    frame.rotated = entry.value("rotated", false);
    // The source and rotation are filled in before upright() is asked, as its result stands in for
    // a missing "width" or "height".
    const sf::Vector2i upright = frame.upright();
    frame.offset = {intOr(entry, "offsetX", 0), intOr(entry, "offsetY", 0)};
    frame.size = {intOr(entry, "width", upright.x), intOr(entry, "height", upright.y)};
    return frame;
}

std::string sheetsProblem(const std::string& name, const nlohmann::json& style)
{
    const auto sheets = style.find("sheets");
    if (sheets == style.end() || sheets->is_string())
        return "";
    const std::string kind = sheets->type_name();
    // The article follows the type name: "is null", "is an array", "is a number".
    return name + ": 'sheets' must be a string, is " +
           (sheets->is_null()                           ? kind
            : sheets->is_array() || sheets->is_object() ? "an " + kind
                                                        : "a " + kind);
}

bool claimsSheet(const nlohmann::json& style, const std::string& name)
{
    if (!style.is_object())
        return false;
    const auto image = style.find("image");
    // The image name must match exactly and is tried first; "sheets" is a filter text, consulted
    // only when that fails.
    if (image != style.end() && image->is_string() && image->get<std::string>() == name)
        return true;
    const auto sheets = style.find("sheets");
    // A "sheets" of another type claims nothing here; sheetsProblem() is what reports it.
    if (sheets == style.end() || !sheets->is_string())
        return false;
    const std::string text = sheets->get<std::string>();
    // Only terms claim: an empty text (or one of blanks and commas) would
    // otherwise let every name through.
    if (text.find_first_not_of(" \t,") == std::string::npos)
        return false;
    return TextFilter(text).passes(name);
}

} // namespace quelvo
