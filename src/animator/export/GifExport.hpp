#pragma once

#include "animator/model/StyleFrames.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quelvo
{

// Animated GIF files of a pose: the frames as the canvas shows them, their
// delays, the encoding (giflib) and the atomic write.

/// How an exported frame looks: the canvas's zoom and flips, over the
/// background colour or, without one, keeping the sheet's transparency.
struct GifLook
{
    int zoom = 1;
    bool flipHorizontal = false;
    bool flipVertical = false;
    std::optional<sf::Color> background;
};

/// `frame` of `sheet` as an exported picture of `area` sheet pixels (at
/// least the frame's whole size; empty means exactly that), drawn as the
/// canvas draws it: upright, at its trim offset inside its whole size, the
/// whole frame's centre (rounded down) on the picture's, mirrored in place
/// as `look` says, magnified by `look.zoom` (each sheet pixel a square) and
/// blended over its background when it has one. Everything else, and pixels
/// of the frame outside the sheet, is transparent (the background where
/// there is one).
sf::Image exportFrame(const sf::Image& sheet, const FrameRect& frame, const GifLook& look,
                      sf::Vector2i area = {});

/// The delays, in hundredths of a second (the GIF's unit), of `count`
/// frames at `frameSpeed` frames per second. A frame interval rarely is a
/// whole number of hundredths: each frame ends at its own end time rounded,
/// so the rounding is spread and the whole pose lasts as long as it plays. A
/// negative speed steps every update of the program (60 a second); speed 0
/// stands still, and each frame gets delay 0.
std::vector<int> gifDelays(std::size_t count, int frameSpeed);

/// GIF delays for frames shown `seconds` each, in whole hundredths, the
/// rounding spread as gifDelays spreads it.
std::vector<int> gifDelaysOf(const std::vector<double>& seconds);

/// The GIF of `frames` (all of one size, at least one) shown for `delays`
/// (one per frame), repeating forever when `loop`, else playing once.
/// Transparent pixels (alpha below 128) are cleared between frames. Throws
/// std::runtime_error saying why when the frames cannot be encoded.
std::string encodeGif(const std::vector<sf::Image>& frames, const std::vector<int>& delays,
                      bool loop);

/// Writes encodeGif's bytes to `path` atomically (replaceFile). Throws
/// std::runtime_error saying why, leaving no partial file.
void writeGif(const std::string& path, const std::vector<sf::Image>& frames,
              const std::vector<int>& delays, bool loop);

} // namespace quelvo
