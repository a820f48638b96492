/*
 * Checks a pose's pivots and boxes, converts them between JSON and PoseMarks, and places frames by
 * their pivots. marksProblem must have found nothing before marksOf runs, because marksOf indexes
 * and converts without checking again. Both follow the same precedence: the pose's "pivot", then
 * its "pivots", then the style's "pivot". marksJson goes the other way and picks the shorter form
 * when every entry shares one pivot.
 */
#include "animator/model/PoseMarks.hpp"

#include "framework/JsonText.hpp"

#include <cmath>

namespace quelvo
{

namespace
{

bool isFiniteNumber(const nlohmann::json& value)
{
    // The type is tested first because get<double> throws for a value that is not a number.
    return value.is_number() && std::isfinite(value.get<double>());
}

bool isWhole(const nlohmann::json& value, double least)
{
    if (!isFiniteNumber(value))
        return false;
    const double number = value.get<double>();
    // A whole number written as 3.0 passes as well as 3. The limit of 1e9 keeps the value within a
    // 32-bit int, which marksOf relies on when it reads boxes.
    return number == std::floor(number) && number >= least && std::fabs(number) <= 1e9;
}

bool isPoint(const nlohmann::json& value)
{
    // Fractions and negative values are fine here, unlike in a box. The size is tested before the
    // elements are indexed.
    return value.is_array() && value.size() == 2 && isFiniteNumber(value[0]) &&
           isFiniteNumber(value[1]);
}

bool isBox(const nlohmann::json& value)
{
    // A box may start left of or above the origin, but must be at least one pixel wide and high.
    return value.is_array() && value.size() == 4 && isWhole(value[0], -1e9) &&
           isWhole(value[1], -1e9) && isWhole(value[2], 1) && isWhole(value[3], 1);
}

// Only a number is quoted with its value; anything else is named by its kind, which keeps long
// content out of the message.
std::string shown(const nlohmann::json& value)
{
    if (value.is_number())
        return "the number " + value.dump();
    return jsonKind(value);
}

// Empty when the list fits, so callers can return the first text that is not empty.
std::string entriesProblem(const std::string& name, const nlohmann::json& value, std::size_t frames)
{
    if (!value.is_array())
        return name + " must be an array, is " + shown(value);
    if (value.size() != frames)
        return name + " must have one entry per frame (" + std::to_string(frames) + "), has " +
               std::to_string(value.size());
    return "";
}

std::string pivotsProblem(const nlohmann::json& pose, std::size_t frames)
{
    const nlohmann::json& pivots = pose.at("pivots");
    if (std::string problem = entriesProblem("'pivots'", pivots, frames); !problem.empty())
        return problem;
    for (std::size_t i = 0; i < pivots.size(); ++i)
    {
        if (!isPoint(pivots[i]))
            return "'pivots' entry " + std::to_string(i) + " must be [x, y], is " +
                   shown(pivots[i]);
    }
    return "";
}

std::string boxesProblem(const nlohmann::json& pose, std::size_t frames)
{
    const nlohmann::json& boxes = pose.at("boxes");
    if (!boxes.is_object())
        return "'boxes' must be an object, is " + shown(boxes);
    for (const auto& box : boxes.items())
    {
        const std::string name = "'boxes." + box.key() + "'";
        if (std::string problem = entriesProblem(name, box.value(), frames); !problem.empty())
            return problem;
        for (std::size_t i = 0; i < box.value().size(); ++i)
        {
            const nlohmann::json& entry = box.value()[i];
            // Null is a valid entry: the frame has no such box. A wrong array is quoted in full,
            // because its kind alone would not show which number is off.
            if (!entry.is_null() && !isBox(entry))
                return name + " entry " + std::to_string(i) +
                       " must be [x, y, w, h] (whole numbers, w and h at least 1) or null, is " +
                       (entry.is_array() ? entry.dump() : shown(entry));
        }
    }
    return "";
}

sf::Vector2f pointOf(const nlohmann::json& value)
{
    return {value[0].get<float>(), value[1].get<float>()};
}

} // namespace

std::string marksProblem(const std::string& who, const std::string& styleName,
                         const nlohmann::json& style, const nlohmann::json& pose)
{
    // Without a "frames" array the count is 0, so any per-frame list that is not empty is
    // reported.
    const std::size_t frames =
        pose.contains("frames") && pose.at("frames").is_array() ? pose.at("frames").size() : 0;
    std::string problem;
    // A pose's "pivot" hides its "pivots", so the list is not checked when both are present.
    if (const auto pivot = pose.find("pivot"); pivot != pose.end() && !isPoint(*pivot))
        problem = "'pivot' must be [x, y], is " + shown(*pivot);
    else if (pose.contains("pivots"))
        problem = pivotsProblem(pose, frames);
    if (problem.empty() && pose.contains("boxes"))
        problem = boxesProblem(pose, frames);
    if (!problem.empty())
        return who + ": " + problem;
    // The style's pivot matters only to a pose that gives none. Its problem is reported under the
    // style's name, since that is where it has to be corrected.
    if (pose.contains("pivot") || pose.contains("pivots") || !style.is_object())
        return "";
    if (const auto pivot = style.find("pivot"); pivot != style.end() && !isPoint(*pivot))
        return styleName + ": 'pivot' must be [x, y], is " + shown(*pivot);
    return "";
}

PoseMarks marksOf(const nlohmann::json& style, const nlohmann::json& pose)
{
    PoseMarks marks;
    const std::size_t frames =
        pose.contains("frames") && pose.at("frames").is_array() ? pose.at("frames").size() : 0;
    // Whichever source applies, `pivots` ends up with one point per entry: a single "pivot" is
    // repeated for every frame. It stays empty when neither pose nor style has one.
    if (const auto pivots = pose.find("pivots"); pivots != pose.end() && !pose.contains("pivot"))
    {
        for (const nlohmann::json& pivot : *pivots)
            marks.pivots.push_back(pointOf(pivot));
    }
    else if (const auto pivot = pose.find("pivot"); pivot != pose.end())
        marks.pivots.assign(frames, pointOf(*pivot));
    else if (style.is_object() && style.contains("pivot"))
        marks.pivots.assign(frames, pointOf(style.at("pivot")));
    if (const auto boxes = pose.find("boxes"); boxes != pose.end())
    {
        for (const auto& box : boxes->items())
        {
            PoseBox read{box.key(), {}};
            for (const nlohmann::json& entry : box.value())
            {
                // An empty place is added rather than skipped, so that a rectangle's index remains
                // its entry's number.
                if (entry.is_null())
                    read.rects.emplace_back();
                else
                    read.rects.emplace_back(sf::IntRect(entry[0].get<int>(), entry[1].get<int>(),
                                                        entry[2].get<int>(), entry[3].get<int>()));
            }
            marks.boxes.push_back(std::move(read));
        }
    }
    return marks;
}

nlohmann::json marksJson(const PoseMarks& marks, std::size_t entries)
{
    nlohmann::json members = nlohmann::json::object();
    if (!marks.pivots.empty())
    {
        bool same = true;
        for (const sf::Vector2f& pivot : marks.pivots)
            same = same && pivot == marks.pivots.front();
        // A single "pivot" is read back as applying to every frame, so it may stand for the list
        // only when the list covers all entries. Two equal pivots for three entries are still
        // written as "pivots".
        if (same && marks.pivots.size() == entries)
            members["pivot"] = pointJson(marks.pivots.front());
        else
        {
            members["pivots"] = nlohmann::json::array();
            for (const sf::Vector2f& pivot : marks.pivots)
                members["pivots"].push_back(pointJson(pivot));
        }
    }
    for (const PoseBox& box : marks.boxes)
    {
        nlohmann::json rects = nlohmann::json::array();
        for (const auto& rect : box.rects)
            rects.push_back(
                rect ? nlohmann::json::array({rect->left, rect->top, rect->width, rect->height})
                     : nlohmann::json());
        // Indexing creates "boxes" with the first box, so marks without boxes write no such
        // member.
        members["boxes"][box.name] = std::move(rects);
    }
    return members;
}

// Gives the top left corner at which an entry is drawn so that its pivot falls on the same point
// as entry 0's. `firstSize` is entry 0's size; `size` matters only when the entry has no pivot and
// is simply centred.
sf::Vector2f pivotAlignedTopLeft(const PoseMarks& marks, std::size_t entry, sf::Vector2f centre,
                                 sf::Vector2i firstSize, sf::Vector2i size, float scale)
{
    // Centred as the canvas centres a frame: half its size, rounded down.
    const auto centred = [&](sf::Vector2i whole)
    {
        // A frame 33 wide at scale 1 and centre 100 starts at 100 - 16 = 84.
        return sf::Vector2f(centre.x - std::floor(static_cast<float>(whole.x) * scale * 0.5f),
                            centre.y - std::floor(static_cast<float>(whole.y) * scale * 0.5f));
    };
    if (marks.pivots.empty() || entry >= marks.pivots.size())
        return centred(size);
    // Entry 0's pivot where its centred whole frame puts it; whole target
    // units keep the pixels on whole positions.
    const sf::Vector2f anchor = centred(firstSize) + marks.pivots.front() * scale;
    // With centre 100, a first frame 32 wide, scale 2 and first pivot x 16, the anchor is 68 + 32
    // = 100. An entry whose pivot x is 10 then starts at 100 - 20 = 80.
    return {std::round(anchor.x - marks.pivots[entry].x * scale),
            std::round(anchor.y - marks.pivots[entry].y * scale)};
}

nlohmann::json pointJson(sf::Vector2f point)
{
    // Whole pixels are written as whole numbers.
    const auto number = [](float v) -> nlohmann::json
    {
        // 12.0 is written as 12 and 12.5 stays as it is. The limit keeps the cast in range and
        // also holds back infinity, which equals its own floor.
        if (v == std::floor(v) && std::fabs(v) < 1e9f)
            return static_cast<long long>(v);
        return v;
    };
    return nlohmann::json::array({number(point.x), number(point.y)});
}

} // namespace quelvo
