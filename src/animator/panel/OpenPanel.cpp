/*
 * Draws the row for opening files: a button that goes through the command table, a combo of recent
 * paths, and under them greyed notes on an open chooser and on the last open. Nothing is kept here
 * between UI frames; the paths, the note and the chooser's state are read from OpenRoutes on each
 * draw. A pick in the combo goes back to OpenRoutes as an index into its recent list.
 */
#include "animator/panel/OpenPanel.hpp"

#include "animator/edit/OpenRoutes.hpp"
#include "animator/panel/PanelWidgets.hpp"

#include <imgui.h>

#include <cfloat>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quelvo
{

namespace
{

// Wide enough for a path that means something; the UI library keeps the
// list inside the window.
constexpr float scRecentListWidth = 420.f;

void drawRecentCombo(OpenRoutes& routes)
{
    const std::vector<std::string>& paths = routes.recent().paths();
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
    ImGui::SetNextWindowSizeConstraints(ImVec2(scRecentListWidth, 0.f), ImVec2(FLT_MAX, FLT_MAX));
    if (!ImGui::BeginCombo("##Recent", "Recent"))
        return;
    closeOnEscape();
    if (paths.empty())
        ImGui::TextDisabled("Nothing opened yet");
    std::optional<std::size_t> picked;
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        std::error_code error;
        // The overload with an error code does not throw: a path that cannot be checked counts as
        // gone and is greyed, but can still be picked.
        const bool gone = !std::filesystem::exists(paths[i], error);
        if (gone)
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Selectable(paths[i].c_str(), false))
            picked = i;
        ImGui::PopID();
        if (gone)
            ImGui::PopStyleColor();
    }
    ImGui::EndCombo();
    // After the list is built: picking changes the list.
    if (picked)
        routes.openRecent(*picked);
}

} // namespace

void drawOpenRow(OpenRoutes& routes, const CommandTable& commands)
{
    // Continues the line of the widget drawn just before, so the caller has to draw one first.
    ImGui::SameLine();
    commandButton(commands, "open", "Open...");
    ImGui::SameLine();
    drawRecentCombo(routes);
    if (routes.chooserShown())
        noteLine("Choosing in the file chooser ...");
    if (!routes.note().empty())
        noteLine(routes.note());
}

} // namespace quelvo
