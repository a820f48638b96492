/*
 * Builds the View section in immediate mode: each draw reads the canvas's present state, shows it
 * in widgets and acts on what the user changed. Check boxes and buttons go through the command
 * table, while the zoom slider, the colour editor and the opacity slider write to the canvas
 * directly. Only the colour being edited is kept here, as floats from 0 to 1.
 */
#include "animator/panel/ViewPanel.hpp"

#include "animator/panel/PanelWidgets.hpp"
#include "animator/view/Canvas.hpp"
#include "animator/view/SheetOverview.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace quelvo
{

namespace
{

// Clamped first, because converting a float outside a byte's range is undefined. The fraction is
// dropped: 0.5 gives 127.5 and so 127.
sf::Uint8 toByte(float component)
{
    return static_cast<sf::Uint8>(std::clamp(component, 0.f, 1.f) * 255.f);
}

} // namespace

ViewPanel::ViewPanel(Canvas& canvas, const CommandTable& commands)
    : mCanvas(canvas), mCommands(commands), mBackgroundEdit()
{
    // The canvas's colour is read only here; from then on the colour goes from the editor to the
    // canvas.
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
    // Ctrl+click on the slider lets a number outside the range be typed; setZoomLevel() clamps it.
    if (ImGui::SliderInt("Zoom Level", &zoomLevel, Canvas::scMinZoomLevel,
                         mCanvas.getMaxZoomLevel(), "%d"))
        mCanvas.setZoomLevel(zoomLevel);
    const std::string zoomKeys =
        mCommands.keyText("zoom-in") + " / " + mCommands.keyText("zoom-out") + ", mouse wheel";
    keyTooltip(zoomKeys.c_str());

    fitItemToLabel("Background");
    if (ImGui::ColorEdit3("Background", mBackgroundEdit))
    {
        mCanvas.setBackground(sf::Color(toByte(mBackgroundEdit[0]), toByte(mBackgroundEdit[1]),
                                        toByte(mBackgroundEdit[2])));
    }

    // A copy, so all the check boxes below show the same state even when one of them runs a
    // command that changes the options.
    const ViewOptions options = mCanvas.getOptions();
    commandCheckbox(mCommands, "checkerboard", "Checkerboard", options.checkerboard);
    ImGui::SameLine();
    commandButton(mCommands, "fit-zoom", "Fit Zoom");
    // Here, where the row has room for its label with the scroll bar shown too:
    // the last row has none to spare.
    ImGui::SameLine();
    commandCheckbox(mCommands, "align-to-pivot", "Align", options.alignToPivot);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Align to Pivot: every frame drawn with its pivot on one point");

    commandCheckbox(mCommands, "flip-horizontal", "Flip H", options.flipHorizontal);
    ImGui::SameLine();
    commandCheckbox(mCommands, "flip-vertical", "Flip V", options.flipVertical);
    ImGui::SameLine();
    commandCheckbox(mCommands, "pixel-grid", "Pixel Grid", options.pixelGrid);

    commandCheckbox(mCommands, "onion-skin", "Onion Skin", options.onionSkin);
    ImGui::SameLine();
    int opacity = options.onionOpacity;
    // A negative width stretches the slider to the right edge of the row.
    ImGui::SetNextItemWidth(-1.f);
    if (ImGui::SliderInt("##Onion Opacity", &opacity, ViewOptions::scMinOnionOpacity,
                         ViewOptions::scMaxOnionOpacity, "%d %%", ImGuiSliderFlags_AlwaysClamp))
    {
        // Read again instead of using the copy from above: a command run by a check box in this
        // frame may have changed the options, and writing the old copy back would undo that.
        ViewOptions changed = mCanvas.getOptions();
        changed.onionOpacity = opacity;
        mCanvas.setOptions(changed);
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Onion skin opacity");

    commandCheckbox(mCommands, "all-poses", "All Poses", options.allPoses);
    // The overview is optional; until one is attached the row closes up without its check box.
    if (mOverview)
    {
        ImGui::SameLine();
        commandCheckbox(mCommands, "sheet", "Sheet", mOverview->isShown());
    }
    ImGui::SameLine();
    commandCheckbox(mCommands, "boxes", "Boxes", options.boxes);

    ImGui::Spacing();
    ImGui::Spacing();
}

} // namespace quelvo
