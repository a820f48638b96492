#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace sf
{
class Image;
class RenderTarget;
} // namespace sf

namespace quelvo
{

/// A sheet on the graphics card, held as tiles of at most scTileSide pixels a
/// side and drawn as one picture. No texture is ever larger than a tile, so
/// opening a big sheet never asks the driver for one huge allocation, the
/// tiles can be made and filled a few at a time, and a sheet may be larger
/// than the card's largest texture. Everything that shows the sheet draws
/// through it.
class SheetTexture
{
public:
    /// The largest side of a tile: a megabyte of pixels. A software driver
    /// takes its time over every fresh page of a new texture (about 15 ms
    /// for four megabytes, measured), so the tiles stay small enough to make
    /// a few in a step.
    static constexpr unsigned int scTileSide = 512;

    /// How far an upload has come.
    enum class Upload
    {
        Working, ///< tiles are left for later calls
        Done,    ///< every tile holds its pixels
        Failed   ///< the card refused a tile; the texture is empty again
    };

    /// An empty texture whose tiles will be at most `tileSide` pixels a side,
    /// and never more than the card's largest texture.
    explicit SheetTexture(unsigned int tileSide = scTileSide);

    /// Starts an upload of a picture of `size`: the texture is empty until
    /// upload() reports Done.
    void begin(sf::Vector2u size);

    /// Makes and fills the next tiles of the picture begun, from `image`
    /// (which must have that size), until at least `pixelBudget` pixels went
    /// to the card (always one tile at least). With nothing begun, Failed.
    Upload upload(const sf::Image& image, std::size_t pixelBudget);

    /// The whole of `image` at once; false (and empty) when the card refused.
    bool loadFromImage(const sf::Image& image);

    /// Decodes `bytes` and loads the image; false, leaving the texture as it
    /// was, when they do not decode or the card refused.
    bool loadFromMemory(const void* bytes, std::size_t size);

    /// The picture's size; (0, 0) while empty or uploading.
    sf::Vector2u getSize() const { return mComplete ? mSize : sf::Vector2u(); }

    /// The side tiles have.
    unsigned int tileSide() const { return mTileSide; }

    /// Draws the pixels of `source` (picture pixels, clipped to the picture)
    /// as a rectangle from (0, 0) to the source's size, under
    /// `states.transform`, tinted by `tint`; nothing while empty. Tiles meet
    /// edge to edge, so a source across a tile border shows without a seam.
    void draw(sf::RenderTarget& target, sf::RenderStates states, const sf::IntRect& source,
              sf::Color tint = sf::Color::White) const;

    /// Exchanges the contents of two textures.
    void swap(SheetTexture& other);

private:
    unsigned int mTileSide;
    sf::Vector2u mSize;
    std::vector<sf::IntRect> mTileRects;
    // Held apart: the library's textures copy their pixels when copied.
    std::vector<std::unique_ptr<sf::Texture>> mTiles;
    bool mComplete = false;
    // A tile's pixels gathered from the picture's rows while uploading.
    std::vector<sf::Uint8> mGathered;
};

} // namespace quelvo
