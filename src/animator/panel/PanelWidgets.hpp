#pragma once

#include "framework/CommandTable.hpp"

#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>

namespace quelvo
{

// Small widgets the panel's sections share. Draw into the current UI window.

/// Under the last widget, while it is hovered: "Key: <keys>". Nothing for
/// empty keys.
void keyTooltip(const char* keys);

/// Under the last widget, while it is hovered (greyed too): the keys of
/// command `name` ("Key: Space"), and why it cannot be done now.
void commandTooltip(const CommandTable& commands, std::string_view name);

/// A button labelled `label` that does command `name`, greyed while the
/// command cannot be done, with its tooltip. True when it was pressed.
bool commandButton(const CommandTable& commands, std::string_view name, const char* label);

/// A check box labelled `label` showing `checked`, whose click does command
/// `name` (a toggle of what it shows), with its tooltip.
void commandCheckbox(const CommandTable& commands, std::string_view name, const char* label,
                     bool checked);

/// Does the Panel-scope command whose key went down in this UI frame, unless
/// a field takes typing or a popup is open (the keys are theirs then).
void runPanelKeys(const CommandTable& commands);

/// A line of explanation, greyed and wrapped to the panel's width; nothing
/// for empty text.
void noteLine(const std::string& text);

/// A note that keeps its room whether or not it has something to say: `lines`
/// lines high (the text wrapped, cut past them), so that nothing below it
/// moves when the text comes, changes or goes. `id` names the room.
void reservedNote(const char* id, const std::string& text, int lines = 1);

/// A note in the rest of the current row, `height` high: wrapped, cut past
/// that height, the whole text in a tooltip while hovered. The row keeps its
/// height whether the note or a widget of that height stands there.
void rowNote(const char* id, const std::string& text, float height);

/// The text colour of what needs a look (amber).
ImVec4 warningColour();

/// A note line in the warning colour, wrapped; nothing for empty text.
void warningLine(const std::string& text);

/// Before a widget whose label stands to its right: the usual item width, or
/// less when the label would otherwise reach past the panel's content region
/// (the vertical scroll bar takes width when it shows). `label` as the widget
/// gets it; the part from "##" on is not shown and not measured.
void fitItemToLabel(const char* label);

/// True on the frame Escape goes down: the open popup closes as its Cancel.
bool escapePressed();

/// Inside an open popup, a combo's list included: closes it, as its Cancel,
/// on the frame Escape goes down.
void closeOnEscape();

/// A combo of `count` items named by `nameOf` (null for an item it cannot
/// name), as the UI library's own, whose list Escape closes without a pick.
/// True when an item was picked, the selected one included; `current` is
/// then that item.
bool pickList(const char* label, int& current, int count,
              const std::function<const char*(int)>& nameOf);

} // namespace quelvo
