#pragma once

namespace quelvo
{

class OpenRoutes;

/// The Files section's ways to open: "Open..." (the desktop's chooser) and
/// the Recent combo, on the line of the search button, and the line on the
/// last open under them.
void drawOpenRow(OpenRoutes& routes);

} // namespace quelvo
