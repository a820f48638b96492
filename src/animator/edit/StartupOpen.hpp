#pragma once

#include "framework/LaunchRequest.hpp"

#include <optional>

namespace quelvo
{

class Animation;
class OpenRoutes;
class SheetBrowser;
class SheetSession;
struct AnimatorSettings;

/// Opens what the animator starts on: the command line's `launch` (its
/// folder, and its sheet or the one sheetLaunch chooses), or else the stored
/// folder and sheet of `settings`. The stored style and pose are restored
/// once the folder's own descriptions are read (a stored style may be one of
/// them). A sheet opened is decoded before this returns. The parts must be
/// built over one another as the animator builds them.
void openAtStart(const AnimatorSettings& settings, const std::optional<LaunchRequest>& launch,
                 SheetBrowser& browser, SheetSession& session, OpenRoutes& routes,
                 Animation& animation);

} // namespace quelvo
