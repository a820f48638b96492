#pragma once

#include "animator/model/AnimatorSettings.hpp"

#include <SFML/System/Time.hpp>
#include <nlohmann/json.hpp>

namespace quelvo::test
{

/// One fixed step of the application loop, as the program runs it.
inline const sf::Time scStep = sf::microseconds(16666);

/// The settings document a run leaves when it started from nothing and only
/// the logos were skipped: every default of the animator, "skipLogos" true,
/// the names of what the defaults show (the first example sheet, its style
/// and pose 7), with `changes` merged in (members of objects merged, others
/// replaced).
inline nlohmann::json defaultSettings(const nlohmann::json& changes = nlohmann::json::object())
{
    using json_pointer = nlohmann::json::json_pointer;
    const AnimatorSettings defaults;
    nlohmann::json settings;
    settings[json_pointer(AnimatorSettings::scSkipLogosKey)] = true;
    settings[json_pointer(AnimatorSettings::scFilePathKey)] = defaults.filePath;
    settings[json_pointer(AnimatorSettings::scBackgroundRedKey)] = defaults.backgroundRed;
    settings[json_pointer(AnimatorSettings::scBackgroundGreenKey)] = defaults.backgroundGreen;
    settings[json_pointer(AnimatorSettings::scBackgroundBlueKey)] = defaults.backgroundBlue;
    settings[json_pointer(AnimatorSettings::scSelectedStyleKey)] = defaults.selectedStyle;
    settings[json_pointer(AnimatorSettings::scSelectedPoseKey)] = defaults.selectedPose;
    settings[json_pointer(AnimatorSettings::scSelectedFileKey)] = defaults.selectedFile;
    settings[json_pointer(AnimatorSettings::scFilterTextKey)] = defaults.filterText;
    settings[json_pointer(AnimatorSettings::scFrameSpeedKey)] = defaults.frameSpeed;
    settings[json_pointer(AnimatorSettings::scZoomLevelKey)] = defaults.zoomLevel;
    settings[json_pointer(AnimatorSettings::scSelectedFileNameKey)] = "character_adventurer.png";
    settings[json_pointer(AnimatorSettings::scSelectedStyleNameKey)] = "Character";
    settings[json_pointer(AnimatorSettings::scSelectedPoseNameKey)] = "walk_down";
    settings[json_pointer(AnimatorSettings::scCheckerboardKey)] = defaults.view.checkerboard;
    settings[json_pointer(AnimatorSettings::scFlipHorizontalKey)] = defaults.view.flipHorizontal;
    settings[json_pointer(AnimatorSettings::scFlipVerticalKey)] = defaults.view.flipVertical;
    settings[json_pointer(AnimatorSettings::scPixelGridKey)] = defaults.view.pixelGrid;
    settings[json_pointer(AnimatorSettings::scOnionSkinKey)] = defaults.view.onionSkin;
    settings[json_pointer(AnimatorSettings::scOnionOpacityKey)] = defaults.view.onionOpacity;
    settings[json_pointer(AnimatorSettings::scAllPosesKey)] = defaults.view.allPoses;
    settings[json_pointer(AnimatorSettings::scPlaybackSpeedKey)] = defaults.playbackSpeed;
    settings[json_pointer(AnimatorSettings::scBoxesKey)] = defaults.view.boxes;
    settings[json_pointer(AnimatorSettings::scAlignToPivotKey)] = defaults.view.alignToPivot;
    settings[json_pointer(AnimatorSettings::scExportScaleKey)] = defaults.exportScale;
    settings.merge_patch(changes);
    return settings;
}

} // namespace quelvo::test
