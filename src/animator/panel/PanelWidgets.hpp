#pragma once

#include <string>

namespace quelvo
{

// Small widgets the panel's sections share. Draw into the current UI window.

/// Under the last widget, while it is hovered: "Key: <keys>". Nothing for
/// empty keys.
void keyTooltip(const char* keys);

/// A line of explanation, greyed and wrapped to the panel's width; nothing
/// for empty text.
void noteLine(const std::string& text);

} // namespace quelvo
