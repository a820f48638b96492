#pragma once

#include "animator/model/PlayModel.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quelvo
{

/// The marks of the frame the canvas shows, in its whole frame's pixels as
/// drawn (mirrored with it), and where the whole frame goes when the pose is
/// aligned to its pivot.
struct ShownMarks
{
    struct Box
    {
        std::string name;
        sf::IntRect rect;
        bool operator==(const Box& other) const { return name == other.name && rect == other.rect; }
    };

    std::optional<sf::Vector2f> pivot;
    std::vector<Box> boxes;
    /// The whole frame's top-left in sheet pixels from the canvas centre,
    /// when aligned; none draws it centred.
    std::optional<sf::Vector2f> alignedTopLeft;

    bool operator==(const ShownMarks& other) const
    {
        return pivot == other.pivot && boxes == other.boxes &&
               alignedTopLeft == other.alignedTopLeft;
    }
};

/// What the canvas shows of entry `entry` of `pose` (of `style`, on a sheet
/// of `sheetSize`): its pivot and boxes mirrored in the whole frame as the
/// flips say, and, when `align`, the frame placed so that its pivot lies
/// where entry 0's does (both mirrored alike). Nothing for a pose without
/// marks or an entry past its end.
ShownMarks shownMarks(const PlayedStyle& style, const PlayedPose& pose, std::size_t entry,
                      const sf::Vector2u& sheetSize, bool flipHorizontal, bool flipVertical,
                      bool align);

/// The colour a box named `name` is outlined in: the same for a name
/// wherever it appears, and apart from its neighbours in the list.
sf::Color boxColor(const std::string& name);

/// Draws `marks` over a whole frame whose top-left lies at `topLeft` in
/// target pixels, `scale` target pixels a sheet pixel: each box as a
/// one-pixel outline in its colour with its name above it, the pivot as a
/// small cross. Lines stay one target pixel wide at any scale.
void drawFrameMarks(sf::RenderTarget& target, const ShownMarks& marks, sf::Vector2f topLeft,
                    float scale, const sf::Font& font);

} // namespace quelvo
