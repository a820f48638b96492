#pragma once

#include "animator/model/ViewOptions.hpp"
#include "framework/JsonFileWrapper.hpp"

#include <nlohmann/json.hpp>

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
    /// The start-up state's key: whether the logos are skipped.
    static constexpr const char* scSkipLogosKey = "/skipLogos";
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

    /// One plain key of the settings file: its pointer, the part of the tool
    /// it belongs to, its kind and the member that holds it (exactly one of
    /// flag, number and text is set), and for a number the range its part
    /// takes (the part brings a stored value outside it in range). Its
    /// default is the member's value in a default AnimatorSettings.
    struct Key
    {
        const char* pointer;
        const char* part;
        bool& (*flag)(AnimatorSettings&);
        int& (*number)(AnimatorSettings&);
        std::string& (*text)(AnimatorSettings&);
        int min;
        int max;

        /// The key's value in `settings`, as JSON.
        nlohmann::json valueIn(const AnimatorSettings& settings) const;
    };

    /// Every plain key, in the order defaults are applied; the two arrays
    /// (poses by style, recent folders) are optional and kept apart.
    static const std::vector<Key>& keys();

    /// Makes every key hold a value of its type, the default where there is
    /// none, in the order of keys(). Throws the JSON library's type
    /// error at the first key whose value has the wrong kind.
    static void applyDefaults(JsonFileWrapper& config);

    /// The animator's values as stored (the start-up flag is the start-up
    /// state's and is left at its default). Every key must exist.
    static AnimatorSettings read(const JsonFileWrapper& config);

    /// Stores the animator's values: every key but the start-up flag, in the
    /// order of keys(), then the recent folders and the poses by style.
    void write(JsonFileWrapper& config) const;
};

} // namespace quelvo
