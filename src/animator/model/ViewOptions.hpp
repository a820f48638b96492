#pragma once

namespace quelvo
{

/// How the canvas shows the sheet, beside the zoom and the background colour.
/// None of it changes the sheet itself.
struct ViewOptions
{
    static constexpr int scMinOnionOpacity = 0;
    static constexpr int scMaxOnionOpacity = 100;

    /// Two greys behind transparency instead of the plain background colour.
    bool checkerboard = false;
    bool flipHorizontal = false;
    bool flipVertical = false;
    /// The shown cell's outline, and its pixel boundaries from zoom 4 up.
    bool pixelGrid = false;
    /// The pose's previous and next frames drawn faintly under the current one.
    bool onionSkin = false;
    /// Opacity of the onion skin frames in percent, 0 to 100.
    int onionOpacity = 30;
    /// Every pose of the style at once, instead of the selected one.
    bool allPoses = false;
    /// The frame's pivot as a cross and its named boxes as outlines.
    bool boxes = false;
    /// Every frame placed so that its pivot stays on one point.
    bool alignToPivot = false;

    bool operator==(const ViewOptions& other) const
    {
        return checkerboard == other.checkerboard && flipHorizontal == other.flipHorizontal &&
               flipVertical == other.flipVertical && pixelGrid == other.pixelGrid &&
               onionSkin == other.onionSkin && onionOpacity == other.onionOpacity &&
               allPoses == other.allPoses && boxes == other.boxes &&
               alignToPivot == other.alignToPivot;
    }
    bool operator!=(const ViewOptions& other) const { return !(*this == other); }
};

} // namespace quelvo
