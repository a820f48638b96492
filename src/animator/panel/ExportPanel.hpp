#pragma once

#include <string>

namespace quelvo
{

class Animation;
class Canvas;
class SheetSession;

/// The Animation section's export row: the export button (named by the
/// format the file name's extension picks), a path field (empty: the default
/// path, shown as its hint), a button for the export's own options (its
/// scale, every pose), and a line saying where the last export went or why
/// it failed.
class ExportPanel
{
public:
    static constexpr std::size_t scPathSize = 512;

    /// Over the given parts, which must outlive it.
    ExportPanel(const Animation& animation, const Canvas& canvas, const SheetSession& session);

    /// Builds the row's widgets in the current UI window and exports on a
    /// press.
    void draw();

    /// What the last export said; empty before one.
    const std::string& message() const { return mMessage; }

    /// Each sheet pixel an N x N square in the files, 1 to 16 (clamped).
    void setScale(int scale);
    int scale() const { return mScale; }

private:
    void drawOptions();

    const Animation& mAnimation;
    const Canvas& mCanvas;
    const SheetSession& mSession;
    char mPath[scPathSize];
    std::string mMessage;
    int mScale = 1;
    bool mAllPoses = false;
    // The sheet the message is about.
    std::string mMessageSheet;
};

} // namespace quelvo
