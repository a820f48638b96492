#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quelvo
{

// What a game needs beside the pictures: a pivot (the point an engine places
// the sprite by) and named boxes (hit, hurt, a hand) for each entry of a
// pose, all in pixels of the whole (untrimmed, upright) frame. A pose gives
// "pivot": [x, y] for every entry or "pivots": one [x, y] per entry, and
// "boxes": {name: one [x, y, w, h] or null per entry}; a style's "pivot"
// serves its poses that give none. All are optional: a pose without them
// plays as it always has.

/// One named box of a pose: its rectangle at each entry, none where the
/// entry has no such box.
struct PoseBox
{
    std::string name;
    std::vector<std::optional<sf::IntRect>> rects;

    bool operator==(const PoseBox& other) const
    {
        return name == other.name && rects == other.rects;
    }
};

/// The pivots and boxes of a pose.
struct PoseMarks
{
    /// One per entry, or empty when the pose has no pivot.
    std::vector<sf::Vector2f> pivots;
    /// In name order.
    std::vector<PoseBox> boxes;

    bool empty() const { return pivots.empty() && boxes.empty(); }
};

/// What is wrong with the pivot and box members of pose `who`
/// ("Style/pose") of style `styleName`: "pivot" not [x, y] of two numbers,
/// "pivots" not an array of such pairs as long as "frames", "boxes" not an
/// object of arrays as long as "frames" whose entries are [x, y, w, h] of
/// whole numbers with a size of at least 1 or null; or, for a pose that
/// gives no pivot of its own, the style's "pivot" not a pair. The text names
/// the pose (the style for the style's key) and the key; empty when all is
/// well or there are none. The pose must have passed poseProblem().
std::string marksProblem(const std::string& who, const std::string& styleName,
                         const nlohmann::json& style, const nlohmann::json& pose);

/// The marks of a pose that passed marksProblem(), its style's pivot serving
/// when it gives none.
PoseMarks marksOf(const nlohmann::json& style, const nlohmann::json& pose);

/// The pose members that write `marks` for a pose of `entries` entries: "pivot"
/// when every entry has the same pivot, "pivots" otherwise, "boxes" when it has
/// any; an object without members when there are none.
nlohmann::json marksJson(const PoseMarks& marks, std::size_t entries);

/// A pivot as the layout file writes it: [x, y], whole pixels as whole
/// numbers.
nlohmann::json pointJson(sf::Vector2f point);

/// Where, in target units, the whole frame of entry `entry` starts when the
/// frames of a pose are drawn so that every entry's pivot falls on one point:
/// the point where entry 0's pivot lies when its whole frame of `firstSize`
/// pixels is centred on `centre`. `scale` target units make a sheet pixel.
/// Without pivots the entry's own whole frame of `size` is centred.
sf::Vector2f pivotAlignedTopLeft(const PoseMarks& marks, std::size_t entry, sf::Vector2f centre,
                                 sf::Vector2i firstSize, sf::Vector2i size, float scale);

} // namespace quelvo
