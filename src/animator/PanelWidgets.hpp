#pragma once

namespace quelvo
{

// Small widgets the panel's sections share. Draw into the current UI window.

/// Under the last widget, while it is hovered: "Key: <keys>". Nothing for
/// empty keys.
void keyTooltip(const char* keys);

} // namespace quelvo
