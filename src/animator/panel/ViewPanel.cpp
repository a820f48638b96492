#include "animator/panel/ViewPanel.hpp"

#include "animator/panel/PanelWidgets.hpp"
#include "animator/view/Canvas.hpp"
#include "animator/view/CloseLook.hpp"
#include "animator/view/SheetOverview.hpp"

#include <imgui.h>

#include <algorithm>

namespace quelvo
{

namespace
{

sf::Uint8 toByte(float component)
{
    return static_cast<sf::Uint8>(std::clamp(component, 0.f, 1.f) * 255.f);
}

// A check box for one view option, toggled through the command its key gives.
void optionBox(const char* label, bool value, ViewCommand command, CloseLook& look)
{
    bool checked = value;
    if (ImGui::Checkbox(label, &checked) && checked != value)
        look.apply(command);
    keyTooltip(keysOf(command));
}

} // namespace

ViewPanel::ViewPanel(Canvas& canvas, CloseLook& look)
    : mCanvas(canvas), mLook(look), mBackgroundEdit()
{
    const sf::Color background = canvas.getBackground();
    mBackgroundEdit[0] = static_cast<float>(background.r) / 255.f;
    mBackgroundEdit[1] = static_cast<float>(background.g) / 255.f;
    mBackgroundEdit[2] = static_cast<float>(background.b) / 255.f;
}

void ViewPanel::draw()
{
    ImGui::Spacing();
    ImGui::Spacing();

    // The range grows past 8 while a small cell fits the canvas beyond it.
    int zoomLevel = mCanvas.getZoomLevel();
    fitItemToLabel("Zoom Level");
    if (ImGui::SliderInt("Zoom Level", &zoomLevel, Canvas::scMinZoomLevel,
                         mCanvas.getMaxZoomLevel(), "%d"))
        mCanvas.setZoomLevel(zoomLevel);
    keyTooltip("Up / Down, mouse wheel");

    fitItemToLabel("Background");
    if (ImGui::ColorEdit3("Background", mBackgroundEdit))
    {
        mCanvas.setBackground(sf::Color(toByte(mBackgroundEdit[0]), toByte(mBackgroundEdit[1]),
                                        toByte(mBackgroundEdit[2])));
    }

    const ViewOptions options = mCanvas.getOptions();
    optionBox("Checkerboard", options.checkerboard, ViewCommand::ToggleCheckerboard, mLook);
    ImGui::SameLine();
    if (ImGui::Button("Fit Zoom"))
        mLook.apply(ViewCommand::FitZoom);
    keyTooltip(keysOf(ViewCommand::FitZoom));
    // Here, where the row has room for its label with the scroll bar shown too:
    // the last row has none to spare.
    ImGui::SameLine();
    bool aligned = options.alignToPivot;
    if (ImGui::Checkbox("Align", &aligned))
        mLook.apply(ViewCommand::ToggleAlignToPivot);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Align to Pivot: every frame drawn with its pivot on one point");

    optionBox("Flip H", options.flipHorizontal, ViewCommand::ToggleFlipHorizontal, mLook);
    ImGui::SameLine();
    bool flipVertical = options.flipVertical;
    if (ImGui::Checkbox("Flip V", &flipVertical))
    {
        ViewOptions changed = mCanvas.getOptions();
        changed.flipVertical = flipVertical;
        mCanvas.setOptions(changed);
    }
    ImGui::SameLine();
    optionBox("Pixel Grid", options.pixelGrid, ViewCommand::TogglePixelGrid, mLook);

    optionBox("Onion Skin", options.onionSkin, ViewCommand::ToggleOnionSkin, mLook);
    ImGui::SameLine();
    int opacity = options.onionOpacity;
    ImGui::SetNextItemWidth(-1.f);
    if (ImGui::SliderInt("##Onion Opacity", &opacity, ViewOptions::scMinOnionOpacity,
                         ViewOptions::scMaxOnionOpacity, "%d %%", ImGuiSliderFlags_AlwaysClamp))
    {
        ViewOptions changed = mCanvas.getOptions();
        changed.onionOpacity = opacity;
        mCanvas.setOptions(changed);
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Onion skin opacity");

    optionBox("All Poses", options.allPoses, ViewCommand::ToggleAllPoses, mLook);
    if (mOverview)
    {
        ImGui::SameLine();
        bool shown = mOverview->isShown();
        if (ImGui::Checkbox("Sheet", &shown))
            mOverview->setShown(shown);
        keyTooltip("S");
    }
    ImGui::SameLine();
    optionBox("Boxes", options.boxes, ViewCommand::ToggleBoxes, mLook);

    ImGui::Spacing();
    ImGui::Spacing();
}

} // namespace quelvo
