/*
 * Reads the parts both formats share from the parsed document into Frame values, checking the kind
 * and range of members on the way. The accessors build on member(), which finds a value or throws,
 * and add their own check of its kind. They take the path of the parent as `where`, which grows as
 * reading descends, so that a Misfit can name the exact member. readFrames() gives the frames in
 * file order, and checkInside() compares them with the size that readMeta() returned.
 */
#include "animator/import/SheetImportFrames.hpp"

#include "framework/JsonConversions.hpp"
#include "framework/JsonText.hpp"

#include <cmath>

namespace quelvo::sheetImport::detail
{

namespace
{

// The path of member `key` of the value at `where`.
std::string at(const std::string& where, const char* key)
{
    // Members of the document itself have no parent path; without this case "frames" would be
    // reported as ".frames".
    return where.empty() ? std::string(key) : where + "." + key;
}

} // namespace

[[noreturn]] void misfit(const std::string& where, const std::string& problem)
{
    throw Misfit("'" + where + "' " + problem);
}

// The reference returned points into `object`, so it must not outlive the document.
const Ordered& member(const Ordered& object, const std::string& where, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        misfit(at(where, key), "is missing");
    return *found;
}

const Ordered& objectAt(const Ordered& object, const std::string& where, const char* key)
{
    const Ordered& value = member(object, where, key);
    if (!value.is_object())
        misfit(at(where, key), "must be an object, is " + jsonKind(value));
    return value;
}

int intAt(const Ordered& object, const std::string& where, const char* key, int least)
{
    const Ordered& value = member(object, where, key);
    if (!value.is_number())
        misfit(at(where, key), "must be a number, is " + jsonKind(value));
    // The range is checked as a double, because casting a double that does not fit an int is
    // undefined. The cast drops any fraction.
    const double number = value.get<double>();
    if (number < least || number > INT_MAX)
        misfit(at(where, key),
               "must be at least " + std::to_string(least) + ", is " + value.dump());
    return static_cast<int>(number);
}

// Only a missing member counts as false; one that is present but not a boolean, null included, is
// refused.
bool flagAt(const Ordered& object, const std::string& where, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return false;
    if (!found->is_boolean())
        misfit(at(where, key), "must be a boolean, is " + jsonKind(*found));
    return found->get<bool>();
}

namespace
{

// The order of the steps matters: the upright size is the default for the whole size, "sourceSize"
// may replace it, and the pivot is scaled by the result.
Frame readFrame(const Ordered& value, const std::string& where)
{
    if (!value.is_object())
        misfit(where, "must be an object, is " + jsonKind(value));
    Frame frame;
    frame.where = where;
    const Ordered& rect = objectAt(value, where, "frame");
    const std::string rectWhere = where + ".frame";
    const int x = intAt(rect, rectWhere, "x", 0);
    const int y = intAt(rect, rectWhere, "y", 0);
    const int w = intAt(rect, rectWhere, "w", 0);
    const int h = intAt(rect, rectWhere, "h", 0);
    frame.rect.rotated = flagAt(value, where, "rotated");
    // A rotated frame gives its upright size; in the sheet its sides swap.
    frame.rect.source = frame.rect.rotated ? sf::IntRect(x, y, h, w) : sf::IntRect(x, y, w, h);
    // With w 30 and h 50, a rotated frame covers 50 x 30 pixels of the sheet but is 30 x 50
    // upright. That upright size stands as the whole size unless "sourceSize" is read below.
    const sf::Vector2i upright = frame.rect.upright();
    frame.rect.size = upright;
    const bool trimmed = flagAt(value, where, "trimmed");
    // "trimmed" makes "spriteSourceSize" and "sourceSize" mandatory; without it each is read only
    // if present. Only the x and y of "spriteSourceSize" are used, as the offset.
    if (trimmed || value.contains("spriteSourceSize"))
    {
        const Ordered& placed = objectAt(value, where, "spriteSourceSize");
        frame.rect.offset = {intAt(placed, where + ".spriteSourceSize", "x", 0),
                             intAt(placed, where + ".spriteSourceSize", "y", 0)};
    }
    if (trimmed || value.contains("sourceSize"))
    {
        const Ordered& whole = objectAt(value, where, "sourceSize");
        frame.rect.size = {intAt(whole, where + ".sourceSize", "w", 0),
                           intAt(whole, where + ".sourceSize", "h", 0)};
    }
    const auto duration = value.find("duration");
    if (duration != value.end())
    {
        // The kind is tested first, since get<double>() on a string would throw the library's own
        // error, without the path of the member.
        if (!duration->is_number() || !(duration->get<double>() > 0.0) ||
            !std::isfinite(duration->get<double>()))
            misfit(where + ".duration",
                   "must be a positive number, is " +
                       (duration->is_number() ? duration->dump() : jsonKind(*duration)));
        frame.duration = duration->get<double>();
    }
    const auto pivot = value.find("pivot");
    if (pivot != value.end())
    {
        if (!pivot->is_object())
            misfit(where + ".pivot", "must be an object, is " + jsonKind(*pivot));
        sf::Vector2f fraction;
        for (const char* key : {"x", "y"})
        {
            const Ordered& part = member(*pivot, where + ".pivot", key);
            if (!part.is_number() || !std::isfinite(part.get<double>()))
                misfit(where + ".pivot." + key, "must be a number, is " + jsonKind(part));
            (key[0] == 'x' ? fraction.x : fraction.y) = part.get<float>();
        }
        // Needs the final whole size: a pivot of (0.5, 1) on a 64 x 48 frame becomes (32, 48),
        // even if trimming left a smaller image.
        frame.pivot = sf::Vector2f(fraction.x * static_cast<float>(frame.rect.size.x),
                                   fraction.y * static_cast<float>(frame.rect.size.y));
    }
    return frame;
}

} // namespace

std::vector<Frame> readFrames(const Ordered& document)
{
    const Ordered& frames = member(document, "", "frames");
    std::vector<Frame> read;
    if (frames.is_object())
    {
        for (const auto& entry : frames.items())
        {
            read.push_back(readFrame(entry.value(), "frames[\"" + entry.key() + "\"]"));
            // In a hash the name is the key, which readFrame() does not see in the value it gets.
            read.back().name = entry.key();
        }
    }
    else if (frames.is_array())
    {
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            const std::string where = "frames[" + std::to_string(i) + "]";
            read.push_back(readFrame(frames[i], where));
            // readFrame() has already refused an entry that is not an object, so it can be
            // searched here. A frame without "filename" is named by its index, the third one "2".
            const auto name = frames[i].find("filename");
            if (name != frames[i].end() && !name->is_string())
                misfit(where + ".filename", "must be a string, is " + jsonKind(*name));
            read.back().name =
                name == frames[i].end() ? std::to_string(i) : name->get<std::string>();
        }
    }
    else
    {
        misfit("frames", "must be an object or an array, is " + jsonKind(frames));
    }
    // The pose builders take this for granted, for instance when they compute the index of the
    // last frame.
    if (read.empty())
        misfit("frames", "holds no frames");
    return read;
}

// Checks the members of "meta" both formats share; the sheet's size when it
// gives one (0 x 0 otherwise).
sf::Vector2i readMeta(const Ordered& document)
{
    const auto meta = document.find("meta");
    if (meta == document.end())
        return {};
    if (!meta->is_object())
        misfit("meta", "must be an object, is " + jsonKind(*meta));
    // Only the kind of "image" is checked; the style takes its sheet name from the caller of
    // importDescription().
    const auto image = meta->find("image");
    if (image != meta->end() && !image->is_string())
        misfit("meta.image", "must be a string, is " + jsonKind(*image));
    if (!meta->contains("size"))
        return {};
    const Ordered& size = objectAt(*meta, "meta", "size");
    return {intAt(size, "meta.size", "w", 0), intAt(size, "meta.size", "h", 0)};
}

// A frame that reaches past the size the file gives for its sheet.
void checkInside(const std::vector<Frame>& frames, const sf::Vector2i& size)
{
    // Only 0 x 0 means that no size was given. With a single side of 0 the check still runs.
    if (size.x == 0 && size.y == 0)
        return;
    for (const Frame& frame : frames)
    {
        const sf::IntRect& r = frame.rect.source;
        // Left and width may each be as large as INT_MAX, so they are added as long long. Touching
        // the edge is allowed: x 96 with width 32 fits a sheet 128 wide. `source` has the sides as
        // they lie in the sheet, swapped for a rotated frame.
        if (static_cast<long long>(r.left) + r.width > size.x ||
            static_cast<long long>(r.top) + r.height > size.y)
            misfit(frame.where + ".frame", "lies outside meta.size (" + std::to_string(size.x) +
                                               " x " + std::to_string(size.y) + ")");
    }
}

std::string stringAt(const Ordered& object, const std::string& where, const char* key)
{
    const Ordered& value = member(object, where, key);
    if (!value.is_string())
        misfit(at(where, key), "must be a string, is " + jsonKind(value));
    return value.get<std::string>();
}

} // namespace quelvo::sheetImport::detail
