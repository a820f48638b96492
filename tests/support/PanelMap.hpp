#pragma once

#include <SFML/System/Vector2.hpp>

#include <map>
#include <stdexcept>
#include <string>

namespace quelvo::test
{

// Where the control panel's widgets are in the window with the default style
// (no json/imgui.json), no note line under the Pose combo and none under the
// export row (the Playback Speed row is always there, greyed for untimed poses), measured on
// captures of the program. Every test that clicks the panel takes its places from here, so a change
// of the panel is corrected in one place.

/// The centre of the widget with the UI label `label` (for sliders and
/// fields with several parts, the part named after a colon: "Zoom Level:low"
/// is the slider's low end). Throws std::out_of_range for an unknown label.
inline sf::Vector2i panelPoint(const std::string& label)
{
    static const std::map<std::string, sf::Vector2i> places = {
        {"Zoom Level:low", {980, 85}},
        {"Zoom Level:high", {1170, 85}},
        {"Background:red", {1003, 111}},
        {"Background:green", {1060, 111}},
        {"Background:blue", {1118, 111}},
        {"Background:swatch", {1162, 111}},
        {"Checkerboard", {988, 137}},
        {"Fit Zoom", {1128, 137}},
        {"Align", {1180, 137}},
        {"Flip H", {988, 163}},
        {"Flip V", {1058, 163}},
        {"Pixel Grid", {1127, 163}},
        {"Onion Skin", {988, 189}},
        {"##Onion Opacity:low", {1080, 189}},
        {"##Onion Opacity:high", {1258, 189}},
        {"All Poses", {988, 215}},
        {"Sheet", {1080, 215}},
        {"Sheet Style", {1070, 283}},
        {"Pose", {1070, 309}},
        {"Play", {998, 343}},
        {"Pause", {1046, 343}},
        {"##Display Frame:low", {1078, 335}},
        {"##Display Frame:high", {1262, 335}},
        {"Frame Speed", {1045, 377}},
        {"Frame Speed:-", {1135, 377}},
        {"Frame Speed:+", {1161, 377}},
        {"Export GIF", {1013, 449}},
        {"##Export Path", {1160, 449}},
        {"Edit Layout", {1030, 426}},
        {"Files Path", {1075, 517}},
        {"Search Files", {1019, 543}},
        {"Filter##Files Filter", {1075, 577}},
        {"##Files List:first", {1060, 603}},
    };
    return places.at(label);
}

/// Height of a list box row and of a combo's list item.
constexpr int scPanelRowHeight = 20;

/// From a combo's centre line to the centre of its list's first item.
constexpr int scComboListOffset = 27;

} // namespace quelvo::test
