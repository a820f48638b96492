/*
 * Draws the shared key hint on hover; null keys count as empty.
 */
#include "animator/PanelWidgets.hpp"

#include <imgui.h>

namespace quelvo
{

void keyTooltip(const char* keys)
{
    if (keys != nullptr && keys[0] != '\0' && ImGui::IsItemHovered())
        ImGui::SetTooltip("Key: %s", keys);
}

} // namespace quelvo
