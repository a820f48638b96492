/*
 * Turns presses, drags and releases on frame pixels into mark edits: press() returns a pivot edit
 * itself, while a box is kept as two corner pixels until release() hands it out.
 */
#include "animator/view/MarkTool.hpp"

#include "animator/view/CanvasMapping.hpp"

namespace quelvo
{

void MarkTool::choose(MarkToolKind kind)
{
    mKind = kind;
    mDrawing = false;
}

std::optional<MarkEdit> MarkTool::press(std::optional<sf::Vector2i> pixel, std::size_t entry)
{
    if (!pixel || mKind == MarkToolKind::Off)
        return std::nullopt;
    if (mKind == MarkToolKind::Box)
    {
        mDrawing = true;
        mEntry = entry;
        mFrom = *pixel;
        mTo = *pixel;
        return std::nullopt;
    }
    MarkEdit edit;
    edit.kind = MarkToolKind::Pivot;
    if (!mAllEntries)
        edit.entry = entry;
    edit.pivot = *pixel;
    return edit;
}

void MarkTool::dragTo(sf::Vector2i pixel)
{
    if (mDrawing)
        mTo = pixel;
}

std::optional<MarkEdit> MarkTool::release()
{
    // A box dropped by choose() in mid-drag also ends here, so the release that follows asks for
    // nothing.
    if (!mDrawing)
        return std::nullopt;
    mDrawing = false;
    MarkEdit edit;
    edit.kind = MarkToolKind::Box;
    if (!mAllEntries)
        edit.entry = mEntry;
    edit.box = spannedRect(mFrom, mTo);
    return edit;
}

std::optional<sf::IntRect> MarkTool::drawnBox() const
{
    if (!mDrawing)
        return std::nullopt;
    return spannedRect(mFrom, mTo);
}

} // namespace quelvo
