#pragma once

#include "animator/model/StyleFrames.hpp"

#include "animator/view/LabelFont.hpp"
#include "animator/view/SheetTexture.hpp"
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Event.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace quelvo
{

/// The Sheet view of the canvas: the whole sheet at the largest integer zoom
/// that fits the canvas (or a zoom chosen with the wheel, scrolled by
/// dragging), the style's cells outlined with their numbers in the corner,
/// and the current pose's cells outlined and numbered in play order, with the
/// frame the animation shows now in a box at the top right, so the pose can be
/// watched while it is being built. Knows where each cell is on the canvas,
/// for clicks.
class SheetOverview
{
public:
    /// Loads the font of the cell numbers from the run-time tree (without it
    /// the numbers are left out).
    SheetOverview();

    void setShown(bool shown);
    bool isShown() const { return mShown; }

    /// What to show of a sheet of `sheetSize` pixels: the style's cells (grid
    /// cells or a description's rectangles, by number) and the pose's cells
    /// in play order. Changes revision() only when something differs.
    void show(const sf::Vector2u& sheetSize, std::vector<sf::IntRect> cells,
              std::vector<int> poseCells);

    /// The frame the animation shows now (an empty one shows an empty box).
    void showFrame(const FrameRect& frame);

    /// The canvas's size in window pixels (960 x 720 at first): where the
    /// sheet is centred, the fit zoom and the frame box follow it.
    void setCanvasSize(const sf::Vector2u& size);

    /// The number of the cell under the canvas point `point`, or -1.
    int cellAt(const sf::Vector2i& point) const;

    /// One wheel step: up zooms in, down out (1 to 16); the zoom is then the
    /// chosen one rather than the fitting one.
    void zoomByWheel(float delta);

    /// Moves the sheet by `delta` canvas pixels.
    void dragBy(const sf::Vector2i& delta);

    /// What an event did to the Sheet view: whether it took the event (the
    /// screen then leaves it alone), and the cell a click picked (-1 for a
    /// click beside every cell).
    struct Handled
    {
        bool taken = false;
        std::optional<int> click;
    };

    /// The Sheet view's pointer input while shown: the wheel over the canvas
    /// zooms, and a left press on the canvas is a click on a cell until the
    /// pointer moves a few pixels away, which makes it a drag of the sheet.
    /// `uiWants` says the UI takes the event (see imguiSfml::wantsInput):
    /// presses are then left alone.
    Handled handleEvent(const sf::Event& event, bool uiWants);

    /// The zoom in use.
    int zoom() const;

    /// A count that grows whenever what drawOver() shows changes.
    std::uint64_t revision() const { return mRevision; }

    /// Draws the view over the canvas area of `target` (whose view is the
    /// canvas's own pixels from the top-left), `sheet` being the
    /// sheet's texture.
    void drawOver(sf::RenderTarget& target, sf::RenderStates states,
                  const SheetTexture& sheet) const;

private:
    sf::Vector2i origin() const;
    bool dragTo(const sf::Vector2i& point);
    void drawFrameBox(sf::RenderTarget& target, sf::RenderStates states,
                      const SheetTexture& sheet) const;

    LabelFont mFont;
    bool mShown;
    sf::Vector2u mSheetSize;
    std::vector<sf::IntRect> mCells;
    std::vector<int> mPoseCells;
    FrameRect mFrame;
    int mChosenZoom;
    sf::Vector2i mScroll;
    sf::Vector2i mCanvasSize{960, 720};
    // A press: where, where a drag has got to, and whether it became one.
    bool mPressed = false;
    bool mDragged = false;
    sf::Vector2i mPressedAt;
    sf::Vector2i mDraggedTo;
    std::uint64_t mRevision;
};

} // namespace quelvo
