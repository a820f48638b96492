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
    : mAnimation(animation), mCanvas(canvas), mSession(session), mPath(), mMessage(),
      mMessageSheet()
{
}

void ExportPanel::draw()
{
    const std::string fallback = defaultExportPath(mSession.fileName(), mAnimation.poseName());
    // The export is what the canvas shows: its zoom and flips, and its
    // backdrop (the checkerboard stands for transparency).
    // A line about another sheet's export would mislead.
    if (mSession.fileName() != mMessageSheet)
        mMessage.clear();
    const bool pressed = ImGui::Button("Export GIF");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s of %s at this zoom, flip and speed", mAnimation.poseName().c_str(),
                          mSession.fileName().c_str());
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
        mMessageSheet = mSession.fileName();
    }
    if (!mMessage.empty())
    {
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextWrapped("%s", mMessage.c_str());
        ImGui::PopStyleColor();
    }
}

} // namespace quelvo
