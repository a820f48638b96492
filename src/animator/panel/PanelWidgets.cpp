#include "animator/panel/PanelWidgets.hpp"

#include <imgui.h>

namespace quelvo
{

void keyTooltip(const char* keys)
{
    if (keys != nullptr && keys[0] != '\0' && ImGui::IsItemHovered())
        ImGui::SetTooltip("Key: %s", keys);
}

void noteLine(const std::string& text)
{
    if (text.empty())
        return;
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopStyleColor();
}

} // namespace quelvo
