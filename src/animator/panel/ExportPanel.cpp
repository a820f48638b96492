#include "animator/panel/ExportPanel.hpp"

#include "animator/export/PoseExport.hpp"
#include "animator/files/SheetSession.hpp"
#include "animator/model/Animation.hpp"
#include "animator/view/Canvas.hpp"

#include <imgui.h>

namespace quelvo
{

ExportPanel::ExportPanel(const Animation& animation, const Canvas& canvas,
                         const SheetSession& session)
    : mAnimation(animation), mCanvas(canvas), mSession(session), mPath(), mMessage()
{
}

void ExportPanel::draw()
{
    const std::string fallback = defaultExportPath(mSession.fileName(), mAnimation.poseName());
    // The export is what the canvas shows: its zoom and flips, and its
    // backdrop (the checkerboard stands for transparency).
    const bool pressed = ImGui::Button("Export GIF");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("The pose at this zoom, flip and speed");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.f);
    ImGui::InputTextWithHint("##Export Path", fallback.c_str(), mPath, scPathSize);
    if (pressed)
    {
        const ViewOptions& options = mCanvas.getOptions();
        GifLook look;
        look.zoom = mCanvas.getZoomLevel();
        look.flipHorizontal = options.flipHorizontal;
        look.flipVertical = options.flipVertical;
        if (!options.checkerboard)
            look.background = mCanvas.getBackground();
        const bool typed = mPath[0] != '\0';
        mMessage = exportPose(mAnimation, mSession.sheetImage(), look,
                              typed ? std::string(mPath) : fallback, !typed)
                       .message;
    }
    if (!mMessage.empty())
    {
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextWrapped("%s", mMessage.c_str());
        ImGui::PopStyleColor();
    }
}

} // namespace quelvo
