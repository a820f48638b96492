#pragma once

#include "animator/model/StyleFrames.hpp"
#include "animator/view/ViewGeometry.hpp"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace sf
{
class Font;
class RenderTarget;
} // namespace sf

namespace quelvo
{

class SheetTexture;

/// The all-poses view: every pose of a style side by side, each in a tile of
/// the first shown frame's whole size under its name, the selected one
/// outlined. It lays the tiles out for the canvas and draws them in the
/// canvas's own pixels.
class PoseGrid
{
public:
    /// One pose: its name and the frame it shows.
    struct Tile
    {
        std::string name;
        FrameRect frame;
        bool operator==(const Tile& other) const
        {
            return name == other.name && frame == other.frame;
        }
    };

    /// Shows `tiles` in order with `selected` (an index into `tiles`, or -1)
    /// outlined. Returns whether that changes anything.
    bool show(std::vector<Tile> tiles, int selected);

    /// Lays the tiles out on a canvas of `size` pixels at `zoomLevel`; a
    /// later show() with tiles of another frame size lays them out again.
    void layOut(const sf::Vector2u& size, int zoomLevel);

    bool empty() const { return mTiles.empty(); }

    /// Where the tiles are, at the last layout.
    const PoseTiles& getLayout() const { return mLayout; }

    /// The tile under canvas pixel `point`, or -1.
    int tileAt(const sf::Vector2i& point) const;

    /// Draws the tiles' frames from `sheet` (flipped in place as asked) and
    /// their names in `labelFont`, in canvas pixels.
    void draw(sf::RenderTarget& target, sf::RenderStates states, const SheetTexture& sheet,
              const sf::Font& labelFont, bool flipHorizontal, bool flipVertical) const;

private:
    std::vector<Tile> mTiles;
    int mSelected = -1;
    PoseTiles mLayout;
    sf::Vector2u mSize;
    int mZoomLevel = 1;
};

} // namespace quelvo
