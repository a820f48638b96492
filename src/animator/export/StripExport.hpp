#pragma once

#include "animator/model/PoseMarks.hpp"
#include "animator/model/PoseTiming.hpp"

#include <SFML/Graphics/Image.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace quelvo
{

// The hand-off to game engines: a pose's frames side by side in one PNG
// strip, and beside it a description in Aseprite's "hash" JSON layout (the
// one engines' importers read): each frame's rectangle and duration, a tag
// per pose with its direction and repeat count, and the boxes and pivots as
// slices.

/// One pose as a strip holds it: its entries' pictures (all of one size),
/// how long each shows, how it plays, and its marks in the pictures' pixels.
struct StripPose
{
    std::string name;
    std::vector<sf::Image> frames;
    std::vector<int> durationsMs;
    Direction direction = Direction::Forward;
    bool loop = true;
    std::size_t repeat = 1;
    PoseMarks marks;
};

/// A strip and its description.
struct Strip
{
    sf::Image image;
    nlohmann::ordered_json description;
};

/// The name of the slice that carries the poses' pivots: its bounds are the
/// whole frame and its pivot the pose's, as Aseprite relates them.
inline constexpr const char* scPivotSlice = "pivot";

/// The strip of `poses` (at least one frame, all frames of one size), the
/// frames in order left to right, and its description naming `imageName` as
/// its image. Frame names are "<pose> <entry>"; a box becomes a slice of its
/// name whose keys follow it frame by frame (a key of no size where a frame
/// has no such box). Throws std::runtime_error when there is nothing to hold.
Strip buildStrip(const std::vector<StripPose>& poses, const std::string& imageName);

/// `image` as PNG bytes, every pixel exact. Throws std::runtime_error when it
/// cannot be encoded.
std::string encodePng(const sf::Image& image);

} // namespace quelvo
