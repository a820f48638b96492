#pragma once

#include "animator/model/AnimatorSettings.hpp"

#include <SFML/Graphics/Color.hpp>

namespace quelvo
{

class Animation;
class Canvas;
class ExportPanel;
class OpenRoutes;
class SheetBrowser;
class SheetSession;

// The animator's settings and its parts: what the parts start from, and what
// they hold when the animator ends, to be stored.

/// The canvas's background: each stored component beyond a byte keeps its
/// low 8 bits.
sf::Color backgroundOf(const AnimatorSettings& settings);

/// Gives the animation what it does not take when built: the playback speed
/// and the pose last used with each style.
void applySettings(const AnimatorSettings& settings, Animation& animation);

/// The settings as the parts hold them now: folder, filter and list
/// selection, background, zoom and view options, the open sheet, the
/// selected style and pose (index and name), speeds, poses by style, the
/// export's scale and the recent folders.
AnimatorSettings captureSettings(const Animation& animation, const Canvas& canvas,
                                 SheetBrowser& browser, const SheetSession& session,
                                 const ExportPanel& exportPanel, const OpenRoutes& routes);

} // namespace quelvo
