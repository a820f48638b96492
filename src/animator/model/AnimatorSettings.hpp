#pragma once

#include "animator/view/ViewOptions.hpp"
#include "framework/JsonFileWrapper.hpp"

#include <map>
#include <string>
#include <vector>

namespace quelvo
{

/// Every value the animator keeps in the settings document between runs,
/// with its key and its default side by side. The start-up state applies
/// the defaults; the animator reads the values when it starts and stores them
/// when it ends.
struct AnimatorSettings
{
    static constexpr const char* scSkipLogosKey = "/skipLogos";
    static constexpr const char* scFilePathKey = "/filePath";
    static constexpr const char* scBackgroundRedKey = "/background/r";
    static constexpr const char* scBackgroundGreenKey = "/background/g";
    static constexpr const char* scBackgroundBlueKey = "/background/b";
    static constexpr const char* scSelectedStyleKey = "/selectedStyle";
    static constexpr const char* scSelectedPoseKey = "/selectedPose";
    static constexpr const char* scSelectedFileKey = "/selectedFile";
    static constexpr const char* scFilterTextKey = "/filterText";
    static constexpr const char* scFrameSpeedKey = "/frameSpeed";
    static constexpr const char* scZoomLevelKey = "/zoomLevel";
    static constexpr const char* scSelectedFileNameKey = "/selectedFileName";
    static constexpr const char* scSelectedStyleNameKey = "/selectedStyleName";
    static constexpr const char* scSelectedPoseNameKey = "/selectedPoseName";
    static constexpr const char* scCheckerboardKey = "/checkerboard";
    static constexpr const char* scFlipHorizontalKey = "/flipHorizontal";
    static constexpr const char* scFlipVerticalKey = "/flipVertical";
    static constexpr const char* scPixelGridKey = "/pixelGrid";
    static constexpr const char* scOnionSkinKey = "/onionSkin";
    static constexpr const char* scOnionOpacityKey = "/onionOpacity";
    static constexpr const char* scAllPosesKey = "/allPoses";
    static constexpr const char* scPlaybackSpeedKey = "/playbackSpeed";
    static constexpr const char* scBoxesKey = "/boxes";
    static constexpr const char* scAlignToPivotKey = "/alignToPivot";
    static constexpr const char* scExportScaleKey = "/exportScale";
    static constexpr int scMinExportScale = 1;
    static constexpr int scMaxExportScale = 16;
    /// An array of {"style", "pose"}: the pose last used with each style.
    static constexpr const char* scPosesByStyleKey = "/posesByStyle";
    /// An array of paths: the folders and archives opened last, newest first.
    static constexpr const char* scRecentFoldersKey = "/recentFolders";

    bool skipLogos = false;
    std::string filePath = "textures/examples";
    int backgroundRed = 128;
    int backgroundGreen = 200;
    int backgroundBlue = 196;
    int selectedStyle = 0;
    int selectedPose = 7;
    int selectedFile = 0;
    std::string filterText;
    int frameSpeed = 6;
    int zoomLevel = 4;
    // The names the indices above chose when they were stored: a name that
    // still exists wins over its index, which shifts when names are added.
    std::string selectedFileName;
    std::string selectedStyleName;
    std::string selectedPoseName;
    // How the canvas shows the sheet: checkerboard, flips, grid, onion skin
    // and its opacity in percent, all poses, boxes, align to pivot.
    ViewOptions view;
    // Percent applied to the durations of poses timed by their own.
    int playbackSpeed = 100;
    // Each sheet pixel an N x N square in exported files, whatever the zoom.
    int exportScale = 1;
    // The pose last used with each style, chosen again when an opened sheet
    // selects that style.
    std::map<std::string, std::string> posesByStyle;
    // The folders and archives opened last, newest first, offered again in
    // the Files section.
    std::vector<std::string> recentFolders;

    /// Makes every key hold a value of its type, the default where there is
    /// none, in the order of the members above. Throws the JSON library's type
    /// error at the first key whose value has the wrong kind.
    static void applyDefaults(JsonFileWrapper& config);

    /// The animator's values as stored (the start-up flag is the start-up
    /// state's and is left at its default). Every key must exist.
    static AnimatorSettings read(const JsonFileWrapper& config);

    /// Stores the animator's values: the folder, the background, the
    /// selections, the speed, the zoom, then the filter text, the names and
    /// the view options.
    void write(JsonFileWrapper& config) const;
};

} // namespace quelvo
