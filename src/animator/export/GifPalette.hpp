#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quelvo
{

/// The colours of a GIF's frames, at most 256 entries in all. A pixel with
/// alpha below 128 is transparent, any other is its opaque colour. Pixel art
/// rarely has more than 256 colours: then the palette holds them exactly;
/// beyond that a median cut over all frames' pixels picks the entries and
/// each colour takes its nearest entry (no dithering, which would sprinkle
/// noise over flat pixel art).
class GifPalette
{
public:
    static constexpr std::size_t scMaxEntries = 256;

    /// The palette of every pixel of `frames`.
    explicit GifPalette(const std::vector<sf::Image>& frames);

    /// The opaque entries, without the transparent one.
    const std::vector<sf::Color>& colors() const { return mColors; }

    /// The transparent entry's index (after the colours), or -1 when no
    /// pixel is transparent.
    int transparentIndex() const { return mTransparent; }

    /// Entries in all: the colours and the transparent one.
    std::size_t size() const { return mColors.size() + (mTransparent >= 0 ? 1 : 0); }

    /// True when every opaque colour has an entry of its own.
    bool isExact() const { return mExact; }

    /// The entry for `color`: the transparent one for alpha below 128, else
    /// the colour's own entry or its nearest.
    std::uint8_t indexOf(sf::Color color) const;

private:
    std::vector<sf::Color> mColors;
    int mTransparent = -1;
    bool mExact = true;
    // Every opaque colour of the frames (as 0xRRGGBB) and its entry.
    std::unordered_map<std::uint32_t, std::uint8_t> mIndex;
};

} // namespace quelvo
