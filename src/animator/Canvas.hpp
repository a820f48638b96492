#pragma once

#include "animator/StyleFrames.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>

#include <cstddef>
#include <cstdint>

namespace quelvo
{

class SheetOverview;

/// The 960 x 720 canvas at the target's top-left corner: the background,
/// and one cell of the sheet centred and magnified by the zoom level. The
/// rest of the target to its right is filled with the window colour, behind
/// the control panel.
class Canvas : public sf::Drawable
{
public:
    static constexpr int scMinZoomLevel = 1;
    static constexpr int scMaxZoomLevel = 8;
    static constexpr unsigned int scWidth = 960;
    static constexpr unsigned int scHeight = 720;

    /// A canvas at `zoomLevel` (clamped to the slider's range: a stored zoom
    /// outside it must not reach the view) over `background`, whose alpha is
    /// taken as opaque. The view's size is divided in reals at first.
    Canvas(int zoomLevel, sf::Color background);

    /// True when the window pixel (x, y) lies on the canvas: left and top
    /// edges included, right and bottom excluded.
    static bool contains(int x, int y);

    /// Sets the zoom level, clamped to 1..8, and sizes the view by integer
    /// division, as the wheel and the slider have always done.
    void setZoomLevel(int zoomLevel);
    int getZoomLevel() const { return mZoomLevel; }

    /// One wheel step: up (positive) zooms in, down (negative) out, within the
    /// range; any step resizes the view.
    void zoomByWheel(float delta);

    void setBackground(sf::Color background);
    sf::Color getBackground() const { return mBackground; }

    /// Replaces the sheet with the image in `bytes`; an image that does not
    /// decode leaves the sheet as it was. Returns whether it decoded.
    bool loadSheet(const void* bytes, std::size_t size);

    /// Replaces the sheet with `texture`, which is left with the old one.
    void swapSheet(sf::Texture& texture);
    sf::Vector2u getSheetSize() const { return mSheet.getSize(); }
    const sf::Texture& getSheet() const { return mSheet; }

    /// Shows `cell` of the sheet centred on the canvas; an empty one shows
    /// only the background.
    void showCell(const sf::IntRect& cell);
    sf::IntRect getCell() const { return mSprite.getTextureRect(); }

    /// Shows `frame` upright at its place in its frame, the frame's centre on
    /// the canvas centre; a grid cell shows exactly as showCell shows it.
    void showFrame(const FrameRect& frame);

    /// Shows `overview` (which must outlive its use here) in place of the
    /// cell, or the cell again for null. Called every step: a new revision of
    /// the overview is a change of the picture.
    void setOverview(const SheetOverview* overview);

    const sf::View& getView() const { return mView; }
    /// The shown cell's origin: its centre, rounded down.
    sf::Vector2f getCellOrigin() const { return mSprite.getOrigin(); }

    /// A count that grows whenever what draw() shows changes (zoom, background,
    /// sheet, cell, ...); the loop compares it to decide whether to draw a
    /// frame. Every setter that changes the picture calls touch().
    std::uint64_t revision() const { return mRevision; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    void touch() { ++mRevision; }

    sf::View mView;
    int mZoomLevel;
    sf::Color mBackground;
    sf::Texture mSheet;
    sf::Sprite mSprite;
    const SheetOverview* mOverview = nullptr;
    std::uint64_t mOverviewRevision = 0;
    std::uint64_t mRevision = 0;
};

} // namespace quelvo
