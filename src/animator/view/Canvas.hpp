#pragma once

#include "animator/model/StyleFrames.hpp"
#include "animator/model/ViewOptions.hpp"
#include "animator/view/CanvasMapping.hpp"
#include "animator/view/FrameMarks.hpp"
#include "animator/view/LabelFont.hpp"
#include "animator/view/PoseGrid.hpp"
#include "animator/view/SheetTexture.hpp"
#include "animator/view/ViewGeometry.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Rect.hpp>

#include <SFML/Graphics/View.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelvo
{

class SheetOverview;

/// The canvas at the target's top-left corner (960 x 720 at first, as large
/// as the window allows beside the panel): the background (or
/// a checkerboard), and one cell of the sheet centred and magnified by the
/// zoom level, optionally flipped, over faint neighbouring frames, under a
/// pixel grid; or every pose of a style side by side; or the whole sheet
/// (the sheet overview). The rest of the target to its right is filled with
/// the window colour, behind the control panel.
class Canvas : public sf::Drawable
{
public:
    /// One pose in the all-poses view: its name and the frame it shows.
    using PoseTile = PoseGrid::Tile;

    static constexpr int scMinZoomLevel = scBaseMinZoomLevel;
    /// The top of the range for cells that are not small; small cells widen
    /// it up to scWideMaxZoomLevel (see getMaxZoomLevel()).
    static constexpr int scMaxZoomLevel = scBaseMaxZoomLevel;
    static constexpr unsigned int scWidth = 960;
    static constexpr unsigned int scHeight = 720;

    /// A canvas at `zoomLevel` (clamped to the slider's range: a stored zoom
    /// outside it must not reach the view) over `background`, whose alpha is
    /// taken as opaque. The view's size is divided in reals at first. A zoom
    /// above scMaxZoomLevel is kept as wanted and used once a cell small
    /// enough for it shows.
    Canvas(int zoomLevel, sf::Color background, const ViewOptions& options = {});

    /// True when the window pixel (x, y) lies on the canvas: left and top
    /// edges included, right and bottom excluded.
    bool contains(int x, int y) const;

    /// Sets the canvas's size in window pixels (each side at least 1); the
    /// zoom range, the fit and the all-poses grid follow it.
    void setSize(const sf::Vector2u& size);
    sf::Vector2u getSize() const { return mSize; }

    /// Moves the shown frame by (dx, dy) window pixels, as far as some of it
    /// stays on the canvas. The all-poses view and the Sheet view are not
    /// moved.
    void panBy(int dx, int dy);

    /// How far the frame's centre is moved from the canvas's, in sheet
    /// pixels; (0, 0) when centred.
    sf::Vector2f getPan() const { return mPan; }

    /// Sets the zoom level, clamped to 1..getMaxZoomLevel(), and sizes the
    /// view by integer division, as the wheel and the slider have always done.
    void setZoomLevel(int zoomLevel);
    int getZoomLevel() const { return mZoomLevel; }

    /// The top of the zoom range for the shown frame (its whole size):
    /// scMaxZoomLevel, or more (up to scWideMaxZoomLevel) while a small frame
    /// fits the canvas beyond it.
    int getMaxZoomLevel() const;

    /// One wheel step: up (positive) zooms in, down (negative) out, within the
    /// range; any step resizes the view.
    void zoomByWheel(float delta);

    /// Centres the shown frame again and sets the largest zoom at which it
    /// (its whole size) fits the canvas.
    void fitZoom();

    /// Sets how the sheet is shown; the onion opacity is clamped to 0..100.
    void setOptions(const ViewOptions& options);
    const ViewOptions& getOptions() const { return mOptions; }

    void setBackground(sf::Color background);
    sf::Color getBackground() const { return mBackground; }

    /// Replaces the sheet with the image in `bytes`; an image that does not
    /// decode leaves the sheet as it was. Returns whether it decoded.
    bool loadSheet(const void* bytes, std::size_t size);

    /// Replaces the sheet with `texture`, which is left with the old one.
    void swapSheet(SheetTexture& texture);
    sf::Vector2u getSheetSize() const { return mSheet.getSize(); }

    /// Shows `cell` of the sheet centred on the canvas; an empty one shows
    /// only the background.
    void showCell(const sf::IntRect& cell);
    sf::IntRect getCell() const { return mFrame.source; }

    /// The frames drawn faintly under the shown one while the onion skin is
    /// on, each at its place in its whole frame; an empty one is left out.
    void showOnion(const FrameRect& previous, const FrameRect& next);

    /// The poses the all-poses view shows, in order, with `selected` (an
    /// index into `tiles`, or -1) outlined; the tiles take the first shown
    /// frame's whole size.
    void showPoses(std::vector<PoseTile> tiles, int selected);

    /// Where the all-poses view puts its tiles, at the current zoom.

    /// The all-poses tile under the canvas pixel (x, y), or -1 (also when the
    /// view is off).
    int poseAt(int x, int y) const;
    /// Shows `frame` upright at its place in its frame, the frame's centre on
    /// the canvas centre; a grid cell shows exactly as showCell shows it.
    void showFrame(const FrameRect& frame);

    /// The shown frame's pivot and boxes, drawn over it while the Boxes
    /// option is on, and where it goes while Align to Pivot is on (see
    /// FrameMarks).
    void showMarks(ShownMarks marks);

    /// Outlines `box` (pixels of the shown frame, upright) in `color` over
    /// the frame, as a box tool draws it while dragging; none for nullopt.
    void showDrawnBox(const std::optional<sf::IntRect>& box, sf::Color color);

    /// Shows `overview` (which must outlive its use here) in place of the
    /// cell, or the cell again for null. Called every step: a new revision of
    /// the overview is a change of the picture.
    void setOverview(const SheetOverview* overview);

    /// Where the shown frame lies on the canvas, for the pointer; no frame
    /// while all poses or the whole sheet show.
    CanvasGeometry pointerGeometry() const;

    const sf::View& getView() const { return mView; }
    /// The shown cell's origin: its centre, rounded down.
    sf::Vector2f getCellOrigin() const;

    /// A count that grows whenever what draw() shows changes (zoom, background,
    /// sheet, cell, ...); the loop compares it to decide whether to draw a
    /// frame. Every setter that changes the picture calls touch().
    std::uint64_t revision() const { return mRevision; }

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    void touch() { ++mRevision; }
    void showWholeFirstSheet();
    void useZoom(int zoomLevel);
    void placeView();
    void layoutPoses();
    void drawCell(sf::RenderTarget& target, sf::RenderStates states) const;
    void drawMarks(sf::RenderTarget& target, const sf::FloatRect& viewport) const;
    void drawDrawnBox(sf::RenderTarget& target, const sf::FloatRect& viewport) const;
    sf::Vector2f shownTopLeft() const;

    sf::View mView;
    sf::Vector2u mSize{scWidth, scHeight};
    sf::Vector2f mPan;
    // The zoom asked for, and the one in use: the same, unless the shown cell
    // narrows the range below it.
    int mWantedZoom;
    int mZoomLevel;
    ViewOptions mOptions;
    FrameRect mPrevious;
    FrameRect mNext;
    PoseGrid mPoseGrid;
    LabelFont mLabelFont;
    sf::Color mBackground;
    SheetTexture mSheet;
    // The shown frame; its whole size (a trimmed frame's image is smaller)
    // is what the flips mirror in place, the grid and outline cover and the
    // zoom range measures.
    FrameRect mFrame;
    ShownMarks mMarks;
    std::optional<sf::IntRect> mDrawnBox;
    sf::Color mDrawnBoxColor;
    bool mSheetGiven = false;
    const SheetOverview* mOverview = nullptr;
    std::uint64_t mOverviewRevision = 0;
    std::uint64_t mRevision = 0;
};

} // namespace quelvo
