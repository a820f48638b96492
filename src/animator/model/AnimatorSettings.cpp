#include "animator/model/AnimatorSettings.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace quelvo
{

// The recent folders are stored whole, as an array of strings, so that a
// shorter list leaves no old entries behind.
template <> nlohmann::json toJson<std::vector<std::string>>(const std::vector<std::string>& value)
{
    return nlohmann::json(value);
}

namespace
{

// Whether `text` is well-formed UTF-8. A sheet may carry any bytes in its
// name (archives hold such names), but the settings file is JSON, and one
// string that is not UTF-8 would keep the whole file from being written.
bool isUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size())
            return false;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 0x2)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string storable(const std::string& name)
{
    return isUtf8(name) ? name : std::string();
}

} // namespace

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
    config.initDefault<std::string>(scSelectedFileNameKey, defaults.selectedFileName);
    config.initDefault<std::string>(scSelectedStyleNameKey, defaults.selectedStyleName);
    config.initDefault<std::string>(scSelectedPoseNameKey, defaults.selectedPoseName);
    config.initDefault<bool>(scCheckerboardKey, defaults.view.checkerboard);
    config.initDefault<bool>(scFlipHorizontalKey, defaults.view.flipHorizontal);
    config.initDefault<bool>(scFlipVerticalKey, defaults.view.flipVertical);
    config.initDefault<bool>(scPixelGridKey, defaults.view.pixelGrid);
    config.initDefault<bool>(scOnionSkinKey, defaults.view.onionSkin);
    config.initDefault<int>(scOnionOpacityKey, defaults.view.onionOpacity);
    config.initDefault<bool>(scAllPosesKey, defaults.view.allPoses);
    config.initDefault<int>(scPlaybackSpeedKey, defaults.playbackSpeed);
    config.initDefault<bool>(scBoxesKey, defaults.view.boxes);
    config.initDefault<bool>(scAlignToPivotKey, defaults.view.alignToPivot);
    config.initDefault<int>(scExportScaleKey, defaults.exportScale);
}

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
    settings.selectedFileName = config.get<std::string>(scSelectedFileNameKey);
    settings.selectedStyleName = config.get<std::string>(scSelectedStyleNameKey);
    settings.selectedPoseName = config.get<std::string>(scSelectedPoseNameKey);
    settings.view.checkerboard = config.get<bool>(scCheckerboardKey);
    settings.view.flipHorizontal = config.get<bool>(scFlipHorizontalKey);
    settings.view.flipVertical = config.get<bool>(scFlipVerticalKey);
    settings.view.pixelGrid = config.get<bool>(scPixelGridKey);
    settings.view.onionSkin = config.get<bool>(scOnionSkinKey);
    settings.view.onionOpacity = config.get<int>(scOnionOpacityKey);
    settings.view.allPoses = config.get<bool>(scAllPosesKey);
    settings.playbackSpeed = config.get<int>(scPlaybackSpeedKey);
    settings.view.boxes = config.get<bool>(scBoxesKey);
    settings.view.alignToPivot = config.get<bool>(scAlignToPivotKey);
    settings.exportScale = config.get<int>(scExportScaleKey);
    // Optional, and only whole entries count: one of another kind only
    // forgets that style's pose.
    const nlohmann::json& document = config.getJson();
    const nlohmann::json::json_pointer posesKey(scPosesByStyleKey);
    if (document.contains(posesKey) && document.at(posesKey).is_array())
    {
        for (const nlohmann::json& entry : document.at(posesKey))
        {
            if (entry.is_object() && entry.contains("style") && entry.contains("pose") &&
                entry.at("style").is_string() && entry.at("pose").is_string())
                settings.posesByStyle[entry.at("style").get<std::string>()] =
                    entry.at("pose").get<std::string>();
        }
    }
    // Optional too; an entry that is not a path is left out.
    const nlohmann::json::json_pointer recentKey(scRecentFoldersKey);
    if (document.contains(recentKey) && document.at(recentKey).is_array())
    {
        for (const nlohmann::json& entry : document.at(recentKey))
        {
            if (entry.is_string())
                settings.recentFolders.push_back(entry.get<std::string>());
        }
    }
    return settings;
}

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
    // A name that cannot be stored leaves the choice to the index.
    config.set<std::string>(scSelectedFileNameKey, storable(selectedFileName));
    config.set<std::string>(scSelectedStyleNameKey, storable(selectedStyleName));
    config.set<std::string>(scSelectedPoseNameKey, storable(selectedPoseName));
    config.set<bool>(scCheckerboardKey, view.checkerboard);
    config.set<bool>(scFlipHorizontalKey, view.flipHorizontal);
    config.set<bool>(scFlipVerticalKey, view.flipVertical);
    config.set<bool>(scPixelGridKey, view.pixelGrid);
    config.set<bool>(scOnionSkinKey, view.onionSkin);
    config.set<int>(scOnionOpacityKey, view.onionOpacity);
    config.set<bool>(scAllPosesKey, view.allPoses);
    config.set<int>(scPlaybackSpeedKey, playbackSpeed);
    config.set<bool>(scBoxesKey, view.boxes);
    config.set<bool>(scAlignToPivotKey, view.alignToPivot);
    config.set<int>(scExportScaleKey, exportScale);
    std::vector<std::string> recent;
    for (const std::string& path : recentFolders)
    {
        if (isUtf8(path))
            recent.push_back(path);
    }
    // A file that never had a recent folder stays as it was.
    if (!recent.empty() ||
        config.getJson().contains(nlohmann::json::json_pointer(scRecentFoldersKey)))
        config.set<std::vector<std::string>>(scRecentFoldersKey, recent);
    // The open style's pose is kept as the selection already: a file that
    // never held choices of other styles stays as it was.
    const bool onlySelection = posesByStyle.size() == 1 &&
                               posesByStyle.begin()->first == selectedStyleName &&
                               posesByStyle.begin()->second == selectedPoseName;
    if (onlySelection &&
        !config.getJson().contains(nlohmann::json::json_pointer(scPosesByStyleKey)))
        return;
    // An array of {"style", "pose"}: style names may be any text, which as
    // member names would need escaping and could read as array indices.
    int index = 0;
    for (const auto& [style, pose] : posesByStyle)
    {
        if (!isUtf8(style) || !isUtf8(pose))
            continue;
        const std::string entry = std::string(scPosesByStyleKey) + "/" + std::to_string(index++);
        try
        {
            config.set<std::string>(entry + "/style", style);
            config.set<std::string>(entry + "/pose", pose);
        }
        catch (const nlohmann::json::exception&)
        {
            // Something else is stored there: the choices are not kept.
            return;
        }
    }
}

} // namespace quelvo
