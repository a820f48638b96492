/*
 * Carries the animator's settings between a plain struct and the JSON config. The three methods
 * share one set of keys, and a key must have the same value type in each of them. applyDefaults()
 * covers every key that read() asks for, so it belongs before read().
 */
#include "animator/AnimatorSettings.hpp"

namespace quelvo
{

// The defaults come from a default-constructed AnimatorSettings, so the member initial values are
// the one place to change them.
void AnimatorSettings::applyDefaults(JsonFileWrapper& config)
{
    const AnimatorSettings defaults;
    config.initDefault<bool>(scSkipLogosKey, defaults.skipLogos);
    config.initDefault<std::string>(scFilePathKey, defaults.filePath);
    config.initDefault<int>(scBackgroundRedKey, defaults.backgroundRed);
    config.initDefault<int>(scBackgroundGreenKey, defaults.backgroundGreen);
    config.initDefault<int>(scBackgroundBlueKey, defaults.backgroundBlue);
    config.initDefault<int>(scSelectedStyleKey, defaults.selectedStyle);
    config.initDefault<int>(scSelectedPoseKey, defaults.selectedPose);
    config.initDefault<int>(scSelectedFileKey, defaults.selectedFile);
    config.initDefault<std::string>(scFilterTextKey, defaults.filterText);
    config.initDefault<int>(scFrameSpeedKey, defaults.frameSpeed);
    config.initDefault<int>(scZoomLevelKey, defaults.zoomLevel);
}

// skipLogos is not read here: the returned struct holds its default, whatever the config says.
AnimatorSettings AnimatorSettings::read(const JsonFileWrapper& config)
{
    AnimatorSettings settings;
    settings.zoomLevel = config.get<int>(scZoomLevelKey);
    settings.backgroundRed = config.get<int>(scBackgroundRedKey);
    settings.backgroundGreen = config.get<int>(scBackgroundGreenKey);
    settings.backgroundBlue = config.get<int>(scBackgroundBlueKey);
    settings.selectedFile = config.get<int>(scSelectedFileKey);
    settings.selectedStyle = config.get<int>(scSelectedStyleKey);
    settings.selectedPose = config.get<int>(scSelectedPoseKey);
    settings.frameSpeed = config.get<int>(scFrameSpeedKey);
    settings.filePath = config.get<std::string>(scFilePathKey);
    settings.filterText = config.get<std::string>(scFilterTextKey);
    return settings;
}

// Sets the same ten keys that read() takes; a new setting missing from either would not survive a
// round trip. skipLogos is left out, so the config's own value is not overwritten with the default
// that read() returned.
void AnimatorSettings::write(JsonFileWrapper& config) const
{
    config.set<std::string>(scFilePathKey, filePath);
    config.set<int>(scBackgroundRedKey, backgroundRed);
    config.set<int>(scBackgroundGreenKey, backgroundGreen);
    config.set<int>(scBackgroundBlueKey, backgroundBlue);
    config.set<int>(scSelectedStyleKey, selectedStyle);
    config.set<int>(scSelectedPoseKey, selectedPose);
    config.set<int>(scSelectedFileKey, selectedFile);
    config.set<int>(scFrameSpeedKey, frameSpeed);
    config.set<int>(scZoomLevelKey, zoomLevel);
    config.set<std::string>(scFilterTextKey, filterText);
}

} // namespace quelvo
