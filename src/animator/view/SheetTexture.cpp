/*
 * Splits a picture into textures no larger than a tile, fills them over one or more calls and
 * draws parts of the picture from them. begin() lays out the tiles, and upload() is then called
 * with the same image until it reports Done; mTiles.size() marks how far it has come. mComplete
 * gates draw() and getSize(), so a half-filled picture does not show. begin({}) doubles as the
 * reset after a failure.
 */
#include "animator/view/SheetTexture.hpp"

#include "animator/view/SheetTiles.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <utility>

namespace quelvo
{

// The side is kept at 1 or more, since a side of 0 would give no tiles at all.
SheetTexture::SheetTexture(unsigned int tileSide)
    : mTileSide(std::max(1u, std::min(tileSide, sf::Texture::getMaximumSize()))), mSize(),
      mTileRects(), mTiles()
{
}

void SheetTexture::begin(sf::Vector2u size)
{
    mSize = size;
    mTileRects = sheetTiles::tilesOf(size, mTileSide);
    mTiles.clear();
    mTiles.reserve(mTileRects.size());
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    std::vector<sf::Uint8>().swap(mGathered);
    mComplete = false;
}

SheetTexture::Upload SheetTexture::upload(const sf::Image& image, std::size_t pixelBudget)
{
    // A call after a failure ends here too, as begin({}) left no tiles to fill.
    if (image.getSize() != mSize || mTileRects.empty())
    {
        begin({});
        return Upload::Failed;
    }
    std::size_t uploaded = 0;
    // Resumes at the first tile not yet made. The test for 0 lets one tile through even on a
    // budget of 0, so repeated calls come to an end. With tiles of 512 x 512, a budget of 300000
    // pixels sends two.
    while (mTiles.size() < mTileRects.size() && (uploaded == 0 || uploaded < pixelBudget))
    {
        const sf::IntRect& rect = mTileRects[mTiles.size()];
        const auto width = static_cast<unsigned int>(rect.width);
        const auto height = static_cast<unsigned int>(rect.height);
        auto tile = std::make_unique<sf::Texture>();
        if (!tile->create(width, height))
        {
            begin({});
            return Upload::Failed;
        }
        const sf::Uint8* pixels = image.getPixelsPtr();
        const std::size_t stride = static_cast<std::size_t>(mSize.x) * 4;
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        const sf::Uint8* first = pixels + static_cast<std::size_t>(rect.top) * stride +
                                 static_cast<std::size_t>(rect.left) * 4;
        // A tile as wide as the picture has its rows back to back in the image, so it is sent
        // without a copy.
        if (width == mSize.x)
        {
            tile->update(first, width, height, 0, 0);
        }
        else
        {
            // The tile's rows lie apart in the picture; gathered, they go to
            // the card in one call (each call waits for the driver).
            mGathered.resize(rowBytes * height);
            for (unsigned int row = 0; row < height; ++row)
                std::copy_n(first + row * stride, rowBytes, mGathered.data() + row * rowBytes);
            tile->update(mGathered.data(), width, height, 0, 0);
        }
        mTiles.push_back(std::move(tile));
        uploaded += static_cast<std::size_t>(width) * height;
    }
    mComplete = mTiles.size() == mTileRects.size();
    if (mComplete)
        std::vector<sf::Uint8>().swap(mGathered);
    return mComplete ? Upload::Done : Upload::Working;
}

bool SheetTexture::loadFromImage(const sf::Image& image)
{
    begin(image.getSize());
    // The largest size_t as budget, so one call goes through all the tiles.
    return upload(image, static_cast<std::size_t>(-1)) == Upload::Done;
}

bool SheetTexture::loadFromMemory(const void* bytes, std::size_t size)
{
    sf::Image image;
    if (!image.loadFromMemory(bytes, size))
        return false;
    // Filled apart and swapped in at the end, so a failure leaves the present picture in place;
    // the old tiles go with the temporary.
    SheetTexture loaded(mTileSide);
    if (!loaded.loadFromImage(image))
        return false;
    swap(loaded);
    return true;
}

void SheetTexture::draw(sf::RenderTarget& target, sf::RenderStates states,
                        const sf::IntRect& source, sf::Color tint) const
{
    if (!mComplete)
        return;
    for (const sheetTiles::Piece& piece : sheetTiles::piecesOf(source, mTileRects))
    {
        const auto left = static_cast<float>(piece.inSource.x);
        const auto top = static_cast<float>(piece.inSource.y);
        const auto width = static_cast<float>(piece.inTile.width);
        const auto height = static_cast<float>(piece.inTile.height);
        // Texture coordinates count in the tile's own pixels, positions in the source's.
        const auto u = static_cast<float>(piece.inTile.left);
        const auto v = static_cast<float>(piece.inTile.top);
        // The same corners in every piece that meets another: neighbours share
        // their edges exactly.
        sf::VertexArray quad(sf::TriangleStrip, 4);
        quad[0] = sf::Vertex({left, top}, tint, {u, v});
        quad[1] = sf::Vertex({left, top + height}, tint, {u, v + height});
        quad[2] = sf::Vertex({left + width, top}, tint, {u + width, v});
        quad[3] = sf::Vertex({left + width, top + height}, tint, {u + width, v + height});
        // states is a copy, so the caller's texture setting is untouched.
        states.texture = mTiles[piece.tile].get();
        target.draw(quad, states);
    }
}

void SheetTexture::swap(SheetTexture& other)
{
    std::swap(mTileSide, other.mTileSide);
    std::swap(mSize, other.mSize);
    mTileRects.swap(other.mTileRects);
    mTiles.swap(other.mTiles);
    std::swap(mComplete, other.mComplete);
    mGathered.swap(other.mGathered);
}

} // namespace quelvo
