#pragma once

#include <SFML/Window/Keyboard.hpp>

namespace quelvo
{

/// What a key asks of the animator.
enum class ViewCommand
{
    None,
    PlayPause,
    StepBack,
    StepForward,
    FirstFrame,
    LastFrame,
    ZoomIn,
    ZoomOut,
    FitZoom,
    TogglePixelGrid,
    ToggleOnionSkin,
    ToggleFlipHorizontal,
    ToggleAllPoses,
    ToggleCheckerboard,
    ToggleBoxes,
    /// No key: the panel's box alone.
    ToggleAlignToPivot,
};

/// The command of `key` pressed alone; a key held with Control, Alt or the
/// system key belongs to some other shortcut and means nothing here.
ViewCommand commandForKey(sf::Keyboard::Key key, bool control = false, bool alt = false,
                          bool system = false);

/// The keys of `command` as the panel's tooltips name them ("Space",
/// "Left / Right"); empty for None.
const char* keysOf(ViewCommand command);

} // namespace quelvo
