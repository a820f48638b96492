#pragma once

#include <string>

namespace quelvo
{

class Animation;
class Canvas;
class SheetSession;

/// The Animation section's export row: a path field (empty: the default
/// path, shown as its hint), the "Export GIF" button, and a line saying
/// where the last export went or why it failed.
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

private:
    const Animation& mAnimation;
    const Canvas& mCanvas;
    const SheetSession& mSession;
    char mPath[scPathSize];
    std::string mMessage;
    // The sheet the message is about.
    std::string mMessageSheet;
};

} // namespace quelvo
