/*
 * Lays the frames of one or more poses side by side in a single image and builds the JSON that
 * tells an importer where each frame, pose, box and pivot lies. buildStrip checks the frame sizes
 * first, then walks the poses with one running frame index that ties pixels, durations, tags and
 * slice tracks together. The tracks become slices only after that walk, when their full length is
 * known. encodePng works apart from it and turns an image into bytes in memory.
 */
#include "animator/export/StripExport.hpp"

#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

namespace quelvo
{

namespace
{

using Ordered = nlohmann::ordered_json;

Ordered rectJson(const sf::IntRect& rect)
{
    return {{"x", rect.left}, {"y", rect.top}, {"w", rect.width}, {"h", rect.height}};
}

// A slice's colour from its name, so that a box keeps its colour between
// exports.
std::string colorOf(const std::string& name)
{
    unsigned int hash = 2166136261u;
    // Each byte goes in as unsigned, since a negative char would sign-extend and change the high
    // bits of the hash; the unsigned multiplication simply wraps.
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char text[10];
    // The low 24 bits give the colour and ff full opacity: a hash of 0xabcd1234 becomes #cd1234ff,
    // nine characters that fill the buffer with their terminator.
    std::snprintf(text, sizeof(text), "#%06xff", hash & 0xffffffu);
    return text;
}

// The keys of a slice that is `rects` frame by frame: one where it changes.
Ordered keysOf(const std::vector<std::optional<sf::IntRect>>& rects,
               const std::vector<std::optional<sf::Vector2i>>& pivots)
{
    Ordered keys = Ordered::array();
    std::optional<sf::IntRect> last;
    std::optional<sf::Vector2i> lastPivot;
    for (std::size_t f = 0; f < rects.size(); ++f)
    {
        const std::optional<sf::Vector2i> pivot = pivots.empty() ? std::nullopt : pivots[f];
        // last starts empty, so frames before the box appears write no key. Rectangles none, A, A,
        // none, B give keys at 1 (A), 3 (no size) and 4 (B).
        if (rects[f] == last && pivot == lastPivot)
            continue;
        if (!rects[f] && !last)
            continue;
        Ordered key = {{"frame", f},
                       {"bounds", rectJson(rects[f].value_or(sf::IntRect(0, 0, 0, 0)))}};
        if (pivot)
            key["pivot"] = {{"x", pivot->x}, {"y", pivot->y}};
        keys.push_back(std::move(key));
        last = rects[f];
        lastPivot = pivot;
    }
    return keys;
}

} // namespace

Strip buildStrip(const std::vector<StripPose>& poses, const std::string& imageName)
{
    std::size_t count = 0;
    sf::Vector2u cell;
    for (const StripPose& pose : poses)
    {
        for (const sf::Image& frame : pose.frames)
        {
            if (count++ == 0)
                cell = frame.getSize();
            else if (frame.getSize() != cell)
                throw std::runtime_error("the frames differ in size");
        }
    }
    if (count == 0 || cell.x == 0 || cell.y == 0)
        throw std::runtime_error("nothing to export");

    Strip strip;
    strip.image.create(cell.x * static_cast<unsigned int>(count), cell.y, sf::Color::Transparent);
    Ordered frames = Ordered::object();
    Ordered tags = Ordered::array();
    // Every box's rectangle at each frame of the strip, by name; the pivots.
    std::map<std::string, std::vector<std::optional<sf::IntRect>>> boxes;
    std::vector<std::optional<sf::IntRect>> pivotBounds;
    std::vector<std::optional<sf::Vector2i>> pivots;
    bool anyPivot = false;
    std::size_t at = 0;
    for (const StripPose& pose : poses)
    {
        const std::size_t from = at;
        for (std::size_t e = 0; e < pose.frames.size(); ++e, ++at)
        {
            const unsigned int left = cell.x * static_cast<unsigned int>(at);
            strip.image.copy(pose.frames[e], left, 0);
            const sf::IntRect rect(static_cast<int>(left), 0, static_cast<int>(cell.x),
                                   static_cast<int>(cell.y));
            frames[pose.name + " " + std::to_string(e)] = {
                {"frame", rectJson(rect)},
                {"rotated", false},
                {"trimmed", false},
                {"spriteSourceSize", rectJson({0, 0, rect.width, rect.height})},
                {"sourceSize", {{"w", rect.width}, {"h", rect.height}}},
                {"duration", e < pose.durationsMs.size() ? pose.durationsMs[e] : 100}};
            for (const PoseBox& box : pose.marks.boxes)
            {
                // Growing to the current index fills the frames this box missed with empty
                // entries: a box first met at frame 4 gets entries 0 to 3 empty.
                auto& track = boxes[box.name];
                track.resize(at + 1);
                if (e < box.rects.size())
                    track[at] = box.rects[e];
            }
            pivotBounds.resize(at + 1);
            pivots.resize(at + 1);
            if (e < pose.marks.pivots.size())
            {
                anyPivot = true;
                pivotBounds[at] = sf::IntRect(0, 0, rect.width, rect.height);
                // The pivot is rounded to whole pixels, halves away from zero: 7.5 becomes 8.
                pivots[at] = sf::Vector2i(static_cast<int>(std::lround(pose.marks.pivots[e].x)),
                                          static_cast<int>(std::lround(pose.marks.pivots[e].y)));
            }
        }
        // A pose without frames gets no tag, as its last index, at - 1, would lie before its
        // first.
        if (at == from)
            continue;
        // Both ends are inclusive: poses of 3 and 2 frames get 0 to 2 and 3 to 4.
        Ordered tag = {{"name", pose.name},
                       {"from", from},
                       {"to", at - 1},
                       {"direction", directionName(pose.direction)},
                       {"color", "#000000ff"}};
        if (!pose.loop)
            tag["repeat"] = std::to_string(pose.repeat);
        tags.push_back(std::move(tag));
    }

    Ordered slices = Ordered::array();
    for (auto& [name, rects] : boxes)
    {
        // A box missing from the strip's end gets empty entries there, so that keysOf closes it
        // with a key of no size instead of letting its last rectangle run on.
        rects.resize(count);
        slices.push_back({{"name", name}, {"color", colorOf(name)}, {"keys", keysOf(rects, {})}});
    }
    if (anyPivot)
        slices.push_back({{"name", scPivotSlice},
                          {"color", colorOf(scPivotSlice)},
                          {"keys", keysOf(pivotBounds, pivots)}});
    strip.description = {
        {"frames", std::move(frames)},
        {"meta",
         {{"app", "murvane"},
          {"version", "1"},
          {"image", imageName},
          {"format", "RGBA8888"},
          {"size", {{"w", strip.image.getSize().x}, {"h", strip.image.getSize().y}}},
          {"scale", "1"},
          {"frameTags", std::move(tags)},
          {"layers", Ordered::array()},
          {"slices", std::move(slices)}}}};
    return strip;
}

std::string encodePng(const sf::Image& image)
{
    const sf::Vector2u size = image.getSize();
    // The row length passed below is the width times 4 as an int, so the width may reach only a
    // quarter of the int range.
    if (size.x == 0 || size.y == 0 || size.x > INT32_MAX / 4 || size.y > INT32_MAX)
        throw std::runtime_error("the picture cannot be a PNG");
    std::string bytes;
    // The lambda captures nothing, as it must convert to a plain function pointer; it reaches the
    // string through context and appends each piece stb hands over.
    const auto append = [](void* context, void* data, int length)
    { static_cast<std::string*>(context)->append(static_cast<const char*>(data), length); };
    if (!stbi_write_png_to_func(append, &bytes, static_cast<int>(size.x), static_cast<int>(size.y),
                                4, image.getPixelsPtr(), static_cast<int>(size.x) * 4))
        throw std::runtime_error("cannot encode the PNG");
    return bytes;
}

} // namespace quelvo
