#include "animator/model/AnimatorSettings.hpp"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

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

namespace
{

template <auto Member> auto& field(AnimatorSettings& settings)
{
    return settings.*Member;
}

template <auto Member> auto& viewField(AnimatorSettings& settings)
{
    return settings.view.*Member;
}

constexpr int scAny = std::numeric_limits<int>::max();

using S = AnimatorSettings;
using V = ViewOptions;

AnimatorSettings::Key flagKey(const char* pointer, const char* part,
                              bool& (*flag)(AnimatorSettings&))
{
    return {pointer, part, flag, nullptr, nullptr, 0, 1};
}

AnimatorSettings::Key numberKey(const char* pointer, const char* part,
                                int& (*number)(AnimatorSettings&), int min, int max)
{
    return {pointer, part, nullptr, number, nullptr, min, max};
}

AnimatorSettings::Key textKey(const char* pointer, const char* part,
                              std::string& (*text)(AnimatorSettings&))
{
    return {pointer, part, nullptr, nullptr, text, 0, 0};
}

// The names of the sheet, style and pose that the indices chose.
bool isSelectedName(const AnimatorSettings::Key& key)
{
    return key.text == &field<&S::selectedFileName> || key.text == &field<&S::selectedStyleName> ||
           key.text == &field<&S::selectedPoseName>;
}

} // namespace

nlohmann::json AnimatorSettings::Key::valueIn(const AnimatorSettings& settings) const
{
    // The accessors reach members of a settings value they may change; a copy
    // keeps `settings` as it is.
    AnimatorSettings copy = settings;
    if (flag)
        return flag(copy);
    if (number)
        return number(copy);
    return text(copy);
}

const std::vector<AnimatorSettings::Key>& AnimatorSettings::keys()
{
    // The order the start-up state gives the defaults in. Ranges are those of
    // the parts: a colour component is a byte (a stored one beyond keeps its
    // low 8 bits), the zoom slider's range starts at 1 and grows with small
    // cells, a list index is -1 for none.
    static const std::vector<Key> table = {
        flagKey(scSkipLogosKey, "start-up", field<&S::skipLogos>),
        textKey("/filePath", "files", field<&S::filePath>),
        numberKey("/background/r", "view", field<&S::backgroundRed>, 0, 255),
        numberKey("/background/g", "view", field<&S::backgroundGreen>, 0, 255),
        numberKey("/background/b", "view", field<&S::backgroundBlue>, 0, 255),
        numberKey("/selectedStyle", "animation", field<&S::selectedStyle>, -1, scAny),
        numberKey("/selectedPose", "animation", field<&S::selectedPose>, -1, scAny),
        numberKey("/selectedFile", "files", field<&S::selectedFile>, -1, scAny),
        textKey("/filterText", "files", field<&S::filterText>),
        numberKey("/frameSpeed", "animation", field<&S::frameSpeed>, 0, scAny),
        numberKey("/zoomLevel", "view", field<&S::zoomLevel>, 1, scAny),
        textKey("/selectedFileName", "files", field<&S::selectedFileName>),
        textKey("/selectedStyleName", "animation", field<&S::selectedStyleName>),
        textKey("/selectedPoseName", "animation", field<&S::selectedPoseName>),
        flagKey("/checkerboard", "view", viewField<&V::checkerboard>),
        flagKey("/flipHorizontal", "view", viewField<&V::flipHorizontal>),
        flagKey("/flipVertical", "view", viewField<&V::flipVertical>),
        flagKey("/pixelGrid", "view", viewField<&V::pixelGrid>),
        flagKey("/onionSkin", "view", viewField<&V::onionSkin>),
        numberKey("/onionOpacity", "view", viewField<&V::onionOpacity>,
                  ViewOptions::scMinOnionOpacity, ViewOptions::scMaxOnionOpacity),
        flagKey("/allPoses", "view", viewField<&V::allPoses>),
        numberKey("/playbackSpeed", "animation", field<&S::playbackSpeed>, 0, scAny),
        flagKey("/boxes", "view", viewField<&V::boxes>),
        flagKey("/alignToPivot", "view", viewField<&V::alignToPivot>),
        numberKey("/exportScale", "export", field<&S::exportScale>, scMinExportScale,
                  scMaxExportScale),
    };
    return table;
}

void AnimatorSettings::applyDefaults(JsonFileWrapper& config)
{
    AnimatorSettings defaults;
    for (const Key& key : keys())
    {
        if (key.flag)
            config.initDefault<bool>(key.pointer, key.flag(defaults));
        else if (key.number)
            config.initDefault<int>(key.pointer, key.number(defaults));
        else
            config.initDefault<std::string>(key.pointer, key.text(defaults));
    }
}

AnimatorSettings AnimatorSettings::read(const JsonFileWrapper& config)
{
    AnimatorSettings settings;
    for (const Key& key : keys())
    {
        // The start-up flag is the start-up state's.
        if (key.pointer == std::string_view(scSkipLogosKey))
            continue;
        if (key.flag)
            key.flag(settings) = config.get<bool>(key.pointer);
        else if (key.number)
            key.number(settings) = config.get<int>(key.pointer);
        else
            key.text(settings) = config.get<std::string>(key.pointer);
    }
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
    AnimatorSettings values = *this;
    for (const Key& key : keys())
    {
        if (key.pointer == std::string_view(scSkipLogosKey))
            continue;
        if (key.flag)
            config.set<bool>(key.pointer, key.flag(values));
        else if (key.number)
            config.set<int>(key.pointer, key.number(values));
        else if (isSelectedName(key))
            // A name that cannot be stored leaves the choice to the index.
            config.set<std::string>(key.pointer, storable(key.text(values)));
        else
            config.set<std::string>(key.pointer, key.text(values));
    }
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
