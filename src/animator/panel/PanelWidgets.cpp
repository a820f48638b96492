/*
 * Small ImGui widgets that tie buttons, check boxes and keys to a command table, with greyed and
 * amber notes, a width helper and a combo that Escape closes. The command widgets ask the table
 * why a command is disabled, grey themselves by the answer and run the command by name when
 * clicked, so the table decides and they keep no state. The tooltip helpers look at the last item
 * drawn, so they have to follow their widget directly.
 */
#include "animator/panel/PanelWidgets.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace quelvo
{

namespace
{

// Amber: read as "look here", not as an error.
const ImVec4 scWarningColour(1.f, 0.72f, 0.25f, 1.f);

} // namespace

void keyTooltip(const char* keys)
{
    if (keys != nullptr && keys[0] != '\0' && ImGui::IsItemHovered())
        ImGui::SetTooltip("Key: %s", keys);
}

void commandTooltip(const CommandTable& commands, std::string_view name)
{
    // ImGui does not report a disabled item as hovered by default; the flag lets a greyed widget
    // still tell why it is greyed.
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        return;
    const std::string keys = commands.keyText(name);
    const std::string why = commands.whyDisabled(name);
    if (keys.empty() && why.empty())
        return;
    std::string text = keys.empty() ? std::string() : "Key: " + keys;
    // With the key "Space" and a reason the tooltip has two lines, "Key: Space" and then the
    // reason; with no keys the reason stands alone.
    if (!why.empty())
        text += (text.empty() ? "" : "\n") + why;
    ImGui::SetTooltip("%s", text.c_str());
}

bool commandButton(const CommandTable& commands, std::string_view name, const char* label)
{
    ImGui::BeginDisabled(!commands.whyDisabled(name).empty());
    const bool pressed = ImGui::Button(label);
    ImGui::EndDisabled();
    // Before the command runs, so that the tooltip tells the state the button was drawn in, not
    // the one the command leaves.
    commandTooltip(commands, name);
    if (pressed)
        commands.run(name);
    return pressed;
}

void commandCheckbox(const CommandTable& commands, std::string_view name, const char* label,
                     bool checked)
{
    // The check box works on a copy: a click shows lastingly only when the command changes the
    // state that the caller passes as `checked` in the next frame.
    bool value = checked;
    ImGui::BeginDisabled(!commands.whyDisabled(name).empty());
    const bool clicked = ImGui::Checkbox(label, &value) && value != checked;
    ImGui::EndDisabled();
    commandTooltip(commands, name);
    if (clicked)
        commands.run(name);
}

void runPanelKeys(const CommandTable& commands)
{
    const ImGuiIO& io = ImGui::GetIO();
    if (io.WantTextInput || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId))
        return;
    for (const Command& command : commands.commands())
    {
        if (command.scope != KeyScope::Panel)
            continue;
        // Modifiers have to match exactly, so a chord without Ctrl does not fire while Ctrl is
        // held. Key repeat is on: holding the key does the command again.
        for (const KeyChord& chord : command.keys)
        {
            // The binding gives the UI library the window's key codes.
            if (ImGui::IsKeyPressed(chord.key, true) && io.KeyCtrl == chord.control &&
                io.KeyShift == chord.shift && io.KeyAlt == chord.alt)
            {
                // The first match in table order wins, and returning at once keeps it to one
                // command per call.
                commands.run(command.name);
                return;
            }
        }
    }
}

void noteLine(const std::string& text)
{
    if (text.empty())
        return;
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
}

void reservedNote(const char* id, const std::string& text, int lines)
{
    const float height = ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(lines);
    ImGui::BeginChild(id, ImVec2(0.f, height), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs);
    noteLine(text);
    ImGui::EndChild();
}

void rowNote(const char* id, const std::string& text, float height)
{
    ImGui::BeginChild(id, ImVec2(0.f, height), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                          ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoInputs);
    // Whole lines only: a line cut through its letters reads as a mistake.
    const float line = ImGui::GetTextLineHeight();
    // With a height of 40 and lines of 13, 40 / 13 rounds down to 3 lines, so 39 is shown. At
    // least one line is kept, even in a lower row.
    const float shown = std::max(1.f, std::floor(height / line)) * line;
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    ImGui::PushClipRect(
        corner, ImVec2(corner.x + ImGui::GetContentRegionAvail().x, corner.y + shown), true);
    noteLine(text);
    ImGui::PopClipRect();
    ImGui::EndChild();
    // The child takes no input (the wheel goes on scrolling the panel over
    // it), so its own hover is never seen: the panel's hover, where nothing
    // covers it, and the rectangle tell.
    if (!text.empty() && ImGui::IsWindowHovered() &&
        ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()))
        ImGui::SetTooltip("%s", text.c_str());
}

ImVec4 warningColour()
{
    return scWarningColour;
}

void warningLine(const std::string& text)
{
    if (text.empty())
        return;
    ImGui::PushStyleColor(ImGuiCol_Text, scWarningColour);
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
}

void fitItemToLabel(const char* label)
{
    const float labelWidth = ImGui::CalcTextSize(label, nullptr, true).x;
    // With 200 available, a label of 60 and a gap of 4, 136 is left, so a usual width of 150
    // shrinks to 136. The floor of 1 matters because ImGui reads a width of zero or less as
    // another way of sizing, not as a small item.
    const float room = ImGui::GetContentRegionAvail().x - labelWidth -
                       (labelWidth > 0.f ? ImGui::GetStyle().ItemInnerSpacing.x : 0.f);
    ImGui::SetNextItemWidth(std::max(1.f, std::min(ImGui::CalcItemWidth(), room)));
}

bool escapePressed()
{
    // Key repeat is off, so a held Escape counts once and does not go on to close the next popup.
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
}

void closeOnEscape()
{
    if (escapePressed())
        ImGui::CloseCurrentPopup();
}

bool pickList(const char* label, int& current, int count,
              const std::function<const char*(int)>& nameOf)
{
    const auto textOf = [&](int index)
    {
        const char* text = nameOf(index);
        return text != nullptr ? text : "*Unknown item*";
    };
    // A `current` outside the list, such as -1, gives a null preview: the closed combo shows no
    // name, and `nameOf` is not asked for that index.
    if (!ImGui::BeginCombo(label, current >= 0 && current < count ? textOf(current) : nullptr))
        return false;
    closeOnEscape();
    bool picked = false;
    for (int i = 0; i < count; ++i)
    {
        // The index tells items apart for ImGui when two of them have the same name.
        ImGui::PushID(i);
        const bool selected = i == current;
        if (ImGui::Selectable(textOf(i), selected))
        {
            current = i;
            picked = true;
        }
        // Gives the selected item the focus when the list opens, which also scrolls a long list to
        // it.
        if (selected)
            ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    ImGui::EndCombo();
    return picked;
}

} // namespace quelvo
