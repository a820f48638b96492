#pragma once

namespace quelvo
{

class Canvas;
class CommandTable;
class SheetOverview;

/// The panel's View section: zoom and fit, background colour, checkerboard,
/// flips, pixel grid, onion skin and its opacity, all poses, and the sheet
/// overview once attached. Its buttons and check boxes do the commands of the
/// table, and their tooltips name the commands' keys.
class ViewPanel
{
public:
    /// Over the given parts, which must outlive it; the colour editor starts
    /// at the canvas's background.
    ViewPanel(Canvas& canvas, const CommandTable& commands);

    /// Adds the "Sheet" checkbox, which shows and hides `overview` (which
    /// must outlive the panel).
    void attachOverview(SheetOverview& overview) { mOverview = &overview; }

    /// Builds the section's widgets in the current UI window and acts on them.
    void draw();

    /// The background colour editor's red, green and blue, 0 to 1.
    const float* getBackgroundEdit() const { return mBackgroundEdit; }

private:
    Canvas& mCanvas;
    const CommandTable& mCommands;
    float mBackgroundEdit[3];
    SheetOverview* mOverview = nullptr;
};

} // namespace quelvo
