#pragma once

#include <SFML/System/Vector2.hpp>

#include <map>
#include <stdexcept>
#include <string>

namespace quelvo::test
{

// Where the control panel's widgets are in the window with the default style
// (no json/imgui.json) and no note line under the Pose combo, measured on
// captures of the program. Every test that clicks the panel takes its places
// from here, so a change of the panel is corrected in one place.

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
        {"Sheet", {988, 137}},
        {"Sheet Style", {1070, 205}},
        {"Pose", {1070, 231}},
        {"Play", {998, 265}},
        {"Pause", {1046, 265}},
        {"##Display Frame:low", {1078, 257}},
        {"##Display Frame:high", {1262, 257}},
        {"Frame Speed", {1045, 299}},
        {"Frame Speed:-", {1135, 299}},
        {"Frame Speed:+", {1161, 299}},
        {"Edit Layout", {1030, 322}},
        {"Files Path", {1075, 387}},
        {"Search Files", {1019, 413}},
        {"Filter##Files Filter", {1075, 447}},
        {"##Files List:first", {1060, 473}},
    };
    return places.at(label);
}

/// Height of a list box row and of a combo's list item.
constexpr int scPanelRowHeight = 20;

/// From a combo's centre line to the centre of its list's first item.
constexpr int scComboListOffset = 27;

} // namespace quelvo::test
