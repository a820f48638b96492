#pragma once

#include <vector>

struct ImDrawData;

namespace quelvo
{

/// Tells whether a UI frame looks different from the one before it, by
/// comparing what the UI library would draw: vertices, indices, clip
/// rectangles and textures. A blinking text cursor, a hover highlight or a
/// popup coming or going all show up here, so the loop needs no rule of its
/// own for each of them.
class ImGuiPictureChange
{
public:
    /// Records `drawData` (a finished frame's) and returns true when it
    /// differs from the frame recorded before, or when it is the first. A
    /// null or invalid frame counts as an empty one.
    bool changed(const ImDrawData* drawData);

private:
    std::vector<unsigned char> mPrevious;
    std::vector<unsigned char> mCurrent;
    bool mFirst = true;
};

} // namespace quelvo
