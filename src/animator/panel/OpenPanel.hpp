#pragma once

namespace quelvo
{

class CommandTable;
class OpenRoutes;

/// The Files section's ways to open: "Open..." (the desktop's chooser) and
/// the Recent combo, on the line of the search button, and the line on the
/// last open under them. "Open..." does the command "open".
void drawOpenRow(OpenRoutes& routes, const CommandTable& commands);

} // namespace quelvo
