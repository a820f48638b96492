/*
 * Draws the export row and, on a press, hands the pose or poses, the sheet image and the chosen
 * look to exportPoses(). The target path is the typed one or a default made from the sheet and
 * pose names on each draw. draw() also keeps the result's message together with the sheet it
 * belongs to, so that the line disappears once another sheet is open.
 */
#include "animator/panel/ExportPanel.hpp"

#include "animator/edit/SheetSession.hpp"
#include "animator/export/PoseExport.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/AnimatorSettings.hpp"
#include "animator/view/Canvas.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace quelvo
{

namespace
{

// The label follows the path's extension while the part after ### stays the same, so the button
// keeps its identity when typing changes the format. An extension that is neither WebP nor PNG
// gets the GIF label.
const char* buttonLabel(const std::string& path)
{
    const std::optional<ExportFormat> format = exportFormatOf(path);
    if (format == ExportFormat::Webp)
        return "Export WebP###Export";
    if (format == ExportFormat::Png)
        return "Export PNG###Export";
    return "Export GIF###Export";
}

} // namespace

ExportPanel::ExportPanel(const Animation& animation, const Canvas& canvas,
                         const SheetSession& session)
    : mAnimation(animation), mCanvas(canvas), mSession(session), mPath(), mMessage(),
      mMessageSheet()
{
}

void ExportPanel::setScale(int scale)
{
    mScale =
        std::clamp(scale, AnimatorSettings::scMinExportScale, AnimatorSettings::scMaxExportScale);
}

void ExportPanel::draw()
{
    const std::string fallback =
        mAllPoses ? defaultAllPosesPath(mSession.fileName())
                  : defaultExportPath(mSession.fileName(), mAnimation.poseName());
    const bool typed = mPath[0] != '\0';
    const std::string path = typed ? std::string(mPath) : fallback;
    // A line about another sheet's export would mislead.
    if (mSession.fileName() != mMessageSheet)
        mMessage.clear();
    // The export is what the canvas shows: its flips, and its backdrop (the
    // checkerboard stands for transparency), at the export's own scale.
    const bool pressed = ImGui::Button(buttonLabel(path));
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s of %s at this flip and speed, each pixel %d x %d\n"
                          ".gif, .webp (with alpha) or .png (a strip and its .json)",
                          mAllPoses ? "Every pose" : mAnimation.poseName().c_str(),
                          mSession.fileName().c_str(), mScale, mScale);
    ImGui::SameLine();
    const std::string options = "x" + std::to_string(mScale) + (mAllPoses ? " all" : "");
    // The options button's width, its text plus the padding on both sides, is worked out first
    // because the path field is drawn before it and must leave it room.
    const float optionsWidth =
        ImGui::CalcTextSize(options.c_str()).x + ImGui::GetStyle().FramePadding.x * 2.f;
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - optionsWidth -
                            ImGui::GetStyle().ItemSpacing.x);
    ImGui::InputTextWithHint("##Export Path", fallback.c_str(), mPath, scPathSize);
    ImGui::SameLine();
    if (ImGui::Button((options + "###Export Options").c_str()))
        ImGui::OpenPopup("Export Options");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Export scale and poses");
    drawOptions();
    // The export runs after the row and its popup are drawn, with the scale and pose choice as
    // they stand then; `path` was settled before the field was drawn.
    if (pressed)
    {
        const ViewOptions& view = mCanvas.getOptions();
        ExportChoice choice;
        choice.look.zoom = mScale;
        choice.look.flipHorizontal = view.flipHorizontal;
        choice.look.flipVertical = view.flipVertical;
        // With the checkerboard on, the background is left unset, which stands for transparency in
        // the export.
        if (!view.checkerboard)
            choice.look.background = mCanvas.getBackground();
        choice.allPoses = mAllPoses;
        // The last argument tells exportPoses() whether the path is the default one rather than
        // typed by the user.
        mMessage = exportPoses(mAnimation, mSession.sheetImage(), choice, path, !typed).message;
        mMessageSheet = mSession.fileName();
    }
    if (!mMessage.empty())
    {
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextWrapped("%s", mMessage.c_str());
        ImGui::PopStyleColor();
    }
}

void ExportPanel::drawOptions()
{
    if (!ImGui::BeginPopup("Export Options"))
        return;
    // The slider works on a copy so that a new value passes through setScale() and its clamp.
    int scale = mScale;
    ImGui::SetNextItemWidth(160.f);
    if (ImGui::SliderInt("Scale", &scale, AnimatorSettings::scMinExportScale,
                         AnimatorSettings::scMaxExportScale, "x%d", ImGuiSliderFlags_AlwaysClamp))
        setScale(scale);
    ImGui::Checkbox("All Poses##Export", &mAllPoses);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("A file for each pose (one strip for .png)");
    ImGui::EndPopup();
}

} // namespace quelvo
