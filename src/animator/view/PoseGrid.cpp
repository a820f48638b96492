/*
 * Keeps the tiles of the all-poses view, their layout and the selected index, and draws each frame
 * with its name below. show() takes new tiles and layOut() a new canvas size or zoom; both end in
 * the same layout, which tileAt() and draw() read, so clicks and drawing agree on where a tile is.
 */
#include "animator/view/PoseGrid.hpp"

#include "animator/view/CanvasOverlays.hpp"
#include "animator/view/FrameDrawing.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelvo
{

namespace
{

const sf::Color scSelectedColor(255, 200, 0);
constexpr unsigned int scLabelSize = 14;

// The frame size of the tiles: the first shown frame's whole size (a pose
// that cannot be played shows an empty one).
sf::Vector2i tileCellSize(const std::vector<PoseGrid::Tile>& tiles)
{
    // Empty frames are passed over so that an unplayable first pose does not give all tiles a size
    // of zero.
    for (const PoseGrid::Tile& tile : tiles)
    {
        if (tile.frame.source.width > 0 && tile.frame.source.height > 0)
            return tile.frame.size;
    }
    return {};
}

} // namespace

bool PoseGrid::show(std::vector<Tile> tiles, int selected)
{
    if (tiles == mTiles && selected == mSelected)
        return false;
    // Compared before mTiles is overwritten. Only the tile count and cell size affect the layout,
    // so frames that merely play on leave it alone.
    const bool sameCells =
        tiles.size() == mTiles.size() && tileCellSize(tiles) == tileCellSize(mTiles);
    mTiles = std::move(tiles);
    mSelected = selected;
    if (!sameCells)
        layOut(mSize, mZoomLevel);
    return true;
}

void PoseGrid::layOut(const sf::Vector2u& size, int zoomLevel)
{
    mSize = size;
    mZoomLevel = zoomLevel;
    mLayout = layoutPoseTiles(mTiles.size(), tileCellSize(mTiles), mSize, mZoomLevel);
}

int PoseGrid::tileAt(const sf::Vector2i& point) const
{
    // Qualified because the member of the same name hides the free function.
    return quelvo::tileAt(mLayout, point);
}

void PoseGrid::draw(sf::RenderTarget& target, sf::RenderStates states, const SheetTexture& sheet,
                    const sf::Font& labelFont, bool flipHorizontal, bool flipVertical) const
{
    // Zoom 1 with shrink 2 draws at 0.5; the max keeps a shrink of 0 from dividing by zero.
    const float zoom =
        static_cast<float>(mLayout.zoom) / static_cast<float>(std::max(mLayout.shrink, 1));
    for (std::size_t i = 0; i < mTiles.size() && i < mLayout.cells.size(); ++i)
    {
        const sf::FloatRect box(mLayout.cells[i]);
        FramePlacement placement;
        placement.topLeft = {box.left, box.top};
        placement.scale = zoom;
        placement.flipHorizontal = flipHorizontal;
        placement.flipVertical = flipVertical;
        drawSheetFrame(target, states, sheet, mTiles[i].frame, placement);
        if (static_cast<int>(i) == mSelected)
            drawFrame(target, box, 2.f, scSelectedColor);

        sf::Text label(mTiles[i].name, labelFont, scLabelSize);
        label.setFillColor(sf::Color::White);
        label.setOutlineColor(sf::Color::Black);
        label.setOutlineThickness(1.f);
        const sf::FloatRect bounds = label.getLocalBounds();
        // Centred under the tile: a box 64 wide and a text 40 wide leave 12 on each side, and a
        // wider text overhangs both sides equally.
        label.setPosition(std::round(box.left + (box.width - bounds.width) * 0.5f - bounds.left),
                          box.top + box.height + 3.f);
        target.draw(label, states);
    }
}

} // namespace quelvo
