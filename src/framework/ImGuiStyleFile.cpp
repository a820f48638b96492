#include "framework/ImGuiStyleFile.hpp"

#include "framework/Warning.hpp"

#include <imgui.h>

#include <sstream>
#include <string>
#include <vector>

namespace quelvo::imguiStyleFile
{

namespace
{

// One key of the style file: a number or a flag of ImGuiStyle, its built-in
// value, and for numbers the range in which the UI library draws correctly
// (outside it the library's checks abort, or its drawing breaks down).
struct StyleKey
{
    const char* key;
    float& (*number)(ImGuiStyle&);
    bool& (*flag)(ImGuiStyle&);
    float builtIn;
    float min;
    float max;
    // A corner's radius, or a length the UI library also takes as one (an
    // image button's corners are rounded by its frame padding at most):
    // below half a pixel it is read as 0 (see read()).
    bool isRadius = false;
};

template <float ImGuiStyle::*Field> float& member(ImGuiStyle& style)
{
    return style.*Field;
}

template <ImVec2 ImGuiStyle::*Field> float& memberX(ImGuiStyle& style)
{
    return (style.*Field).x;
}

template <ImVec2 ImGuiStyle::*Field> float& memberY(ImGuiStyle& style)
{
    return (style.*Field).y;
}

template <bool ImGuiStyle::*Field> bool& flag(ImGuiStyle& style)
{
    return style.*Field;
}

constexpr float scNoLimit = 0.f;

// A rounded corner under half a pixel looks square. The UI library draws one
// as an arc all the same, and for one under about a millionth of a pixel its
// arc code divides by zero (the segment count it keeps for radius 0 is 0).
constexpr float scSmallestRadius = 0.5f;

// In the order the file is read.
const StyleKey scStyleKeys[] = {
    {"/style/alpha", member<&ImGuiStyle::Alpha>, nullptr, 1.f, 0.f, 1.f},
    {"/style/windowPadding/x", memberX<&ImGuiStyle::WindowPadding>, nullptr, 8.f, 0.f, 64.f},
    {"/style/windowPadding/y", memberY<&ImGuiStyle::WindowPadding>, nullptr, 8.f, 0.f, 64.f},
    {"/style/windowRounding", member<&ImGuiStyle::WindowRounding>, nullptr, 7.f, 0.f, 64.f, true},
    {"/style/windowBorderSize", member<&ImGuiStyle::WindowBorderSize>, nullptr, 1.f, 0.f, 8.f},
    {"/style/windowMinSize/x", memberX<&ImGuiStyle::WindowMinSize>, nullptr, 32.f, 1.f, 1024.f},
    {"/style/windowMinSize/y", memberY<&ImGuiStyle::WindowMinSize>, nullptr, 32.f, 1.f, 1024.f},
    {"/style/windowTitleAlign/x", memberX<&ImGuiStyle::WindowTitleAlign>, nullptr, 0.f, 0.f, 1.f},
    {"/style/windowTitleAlign/y", memberY<&ImGuiStyle::WindowTitleAlign>, nullptr, 0.5f, 0.f, 1.f},
    {"/style/childRounding", member<&ImGuiStyle::ChildRounding>, nullptr, 0.f, 0.f, 64.f, true},
    {"/style/childBorderSize", member<&ImGuiStyle::ChildBorderSize>, nullptr, 1.f, 0.f, 8.f},
    {"/style/popupRounding", member<&ImGuiStyle::PopupRounding>, nullptr, 0.f, 0.f, 64.f, true},
    {"/style/popupBorderSize", member<&ImGuiStyle::PopupBorderSize>, nullptr, 1.f, 0.f, 8.f},
    {"/style/framePadding/x", memberX<&ImGuiStyle::FramePadding>, nullptr, 4.f, 0.f, 64.f, true},
    {"/style/framePadding/y", memberY<&ImGuiStyle::FramePadding>, nullptr, 3.f, 0.f, 64.f, true},
    {"/style/frameRounding", member<&ImGuiStyle::FrameRounding>, nullptr, 0.f, 0.f, 64.f, true},
    {"/style/frameBorderSize", member<&ImGuiStyle::FrameBorderSize>, nullptr, 0.f, 0.f, 8.f},
    {"/style/itemSpacing/x", memberX<&ImGuiStyle::ItemSpacing>, nullptr, 8.f, 0.f, 64.f},
    {"/style/itemSpacing/y", memberY<&ImGuiStyle::ItemSpacing>, nullptr, 4.f, 0.f, 64.f},
    {"/style/itemInnerSpacing/x", memberX<&ImGuiStyle::ItemInnerSpacing>, nullptr, 4.f, 0.f, 64.f},
    {"/style/itemInnerSpacing/y", memberY<&ImGuiStyle::ItemInnerSpacing>, nullptr, 4.f, 0.f, 64.f},
    {"/style/touchExtraPadding/x", memberX<&ImGuiStyle::TouchExtraPadding>, nullptr, 0.f, 0.f,
     32.f},
    {"/style/touchExtraPadding/y", memberY<&ImGuiStyle::TouchExtraPadding>, nullptr, 0.f, 0.f,
     32.f},
    {"/style/indentSpacing", member<&ImGuiStyle::IndentSpacing>, nullptr, 21.f, 0.f, 128.f},
    {"/style/columnsMinSpacing", member<&ImGuiStyle::ColumnsMinSpacing>, nullptr, 6.f, 0.f, 128.f},
    {"/style/scrollbarSize", member<&ImGuiStyle::ScrollbarSize>, nullptr, 16.f, 1.f, 64.f},
    {"/style/scrollbarRounding", member<&ImGuiStyle::ScrollbarRounding>, nullptr, 9.f, 0.f, 64.f,
     true},
    {"/style/grabMinSize", member<&ImGuiStyle::GrabMinSize>, nullptr, 10.f, 1.f, 64.f},
    {"/style/grabRounding", member<&ImGuiStyle::GrabRounding>, nullptr, 0.f, 0.f, 64.f, true},
    {"/style/buttonTextAlign/x", memberX<&ImGuiStyle::ButtonTextAlign>, nullptr, 0.5f, 0.f, 1.f},
    {"/style/buttonTextAlign/y", memberY<&ImGuiStyle::ButtonTextAlign>, nullptr, 0.5f, 0.f, 1.f},
    {"/style/displayWindowPadding/x", memberX<&ImGuiStyle::DisplayWindowPadding>, nullptr, 20.f,
     0.f, 512.f},
    {"/style/displayWindowPadding/y", memberY<&ImGuiStyle::DisplayWindowPadding>, nullptr, 20.f,
     0.f, 512.f},
    {"/style/displaySafeAreaPadding/x", memberX<&ImGuiStyle::DisplaySafeAreaPadding>, nullptr, 3.f,
     0.f, 512.f},
    {"/style/displaySafeAreaPadding/y", memberY<&ImGuiStyle::DisplaySafeAreaPadding>, nullptr, 3.f,
     0.f, 512.f},
    {"/style/antiAliasedLines", nullptr, flag<&ImGuiStyle::AntiAliasedLines>, 1.f, scNoLimit,
     scNoLimit},
    {"/style/antiAliasedFill", nullptr, flag<&ImGuiStyle::AntiAliasedFill>, 1.f, scNoLimit,
     scNoLimit},
    {"/style/curveTessellationTol", member<&ImGuiStyle::CurveTessellationTol>, nullptr, 1.25f, 0.1f,
     10.f},
};

// Position i of the file's "colors" list is the colour this list names at i;
// the file's format predates the library's later colours, which it leaves out.
const ImGuiCol scFileColors[] = {
    ImGuiCol_Text,
    ImGuiCol_TextDisabled,
    ImGuiCol_WindowBg,
    ImGuiCol_ChildBg,
    ImGuiCol_PopupBg,
    ImGuiCol_Border,
    ImGuiCol_BorderShadow,
    ImGuiCol_FrameBg,
    ImGuiCol_FrameBgHovered,
    ImGuiCol_FrameBgActive,
    ImGuiCol_TitleBg,
    ImGuiCol_TitleBgActive,
    ImGuiCol_TitleBgCollapsed,
    ImGuiCol_MenuBarBg,
    ImGuiCol_ScrollbarBg,
    ImGuiCol_ScrollbarGrab,
    ImGuiCol_ScrollbarGrabHovered,
    ImGuiCol_ScrollbarGrabActive,
    ImGuiCol_CheckMark,
    ImGuiCol_SliderGrab,
    ImGuiCol_SliderGrabActive,
    ImGuiCol_Button,
    ImGuiCol_ButtonHovered,
    ImGuiCol_ButtonActive,
    ImGuiCol_Header,
    ImGuiCol_HeaderHovered,
    ImGuiCol_HeaderActive,
    ImGuiCol_Separator,
    ImGuiCol_SeparatorHovered,
    ImGuiCol_SeparatorActive,
    ImGuiCol_ResizeGrip,
    ImGuiCol_ResizeGripHovered,
    ImGuiCol_ResizeGripActive,
    ImGuiCol_PlotLines,
    ImGuiCol_PlotLinesHovered,
    ImGuiCol_PlotHistogram,
    ImGuiCol_PlotHistogramHovered,
    ImGuiCol_TextSelectedBg,
    ImGuiCol_ModalWindowDimBg,
    ImGuiCol_DragDropTarget,
    ImGuiCol_NavHighlight,
    ImGuiCol_NavWindowingHighlight,
};

constexpr int scFileColorCount = 42;
static_assert(sizeof(scFileColors) / sizeof(scFileColors[0]) == scFileColorCount);

// A colour's components in the order the file is read.
constexpr const char* scColorComponents[] = {"x", "y", "w", "z"};

// The keys are read and written hundreds at a time; each is parsed once.
const std::vector<JsonKey>& styleKeys()
{
    static const std::vector<JsonKey> keys = []
    {
        std::vector<JsonKey> all;
        for (const StyleKey& key : scStyleKeys)
            all.emplace_back(key.key);
        return all;
    }();
    return keys;
}

// Colour i's components are at 4 i to 4 i + 3, as scColorComponents orders them.
const std::vector<JsonKey>& colorKeys()
{
    static const std::vector<JsonKey> keys = []
    {
        std::vector<JsonKey> all;
        for (int i = 0; i < scFileColorCount; ++i)
            for (const char* component : scColorComponents)
                all.emplace_back("/style/colors/" + std::to_string(i) + "/" + component);
        return all;
    }();
    return keys;
}

float* componentOf(ImVec4& color, int component)
{
    float* const components[] = {&color.x, &color.y, &color.w, &color.z};
    return components[component];
}

const std::string& textOf(const std::string& key)
{
    return key;
}

const std::string& textOf(const JsonKey& key)
{
    return key.text();
}

template <typename T, typename Key>
T readBoundedAt(JsonFileWrapper& config, const Key& key, T current, T builtIn, T min, T max)
{
    const T value = config.get<T>(key, current);
    if (value >= min && value <= max)
        return value;
    // The prefix names the UI wrapper, whose warning this has always been.
    std::ostringstream line;
    line << "ImGuiWrapper - " << textOf(key) << " must lie between " << min << " and " << max
         << "; using " << builtIn;
    warn(line.str());
    config.set<T>(key, builtIn);
    return builtIn;
}

} // namespace

const std::vector<KeyRange>& keyRanges()
{
    static const std::vector<KeyRange> ranges = []
    {
        std::vector<KeyRange> all;
        for (const StyleKey& key : scStyleKeys)
            all.push_back({key.key, key.flag != nullptr, key.builtIn, key.min, key.max});
        return all;
    }();
    return ranges;
}

void setBuiltIn(ImGuiStyle& style)
{
    for (const StyleKey& key : scStyleKeys)
    {
        if (key.number)
            key.number(style) = key.builtIn;
        else
            key.flag(style) = key.builtIn != 0.f;
    }
}

void read(JsonFileWrapper& config, ImGuiStyle& style)
{
    const std::vector<JsonKey>& keys = styleKeys();
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        const StyleKey& key = scStyleKeys[i];
        if (key.number)
        {
            float& field = key.number(style);
            field = readBoundedAt(config, keys[i], field, key.builtIn, key.min, key.max);
            if (key.isRadius && field > 0.f && field < scSmallestRadius)
            {
                field = 0.f;
                config.set<float>(keys[i], field);
            }
        }
        else
        {
            bool& field = key.flag(style);
            field = config.get<bool>(keys[i], field);
        }
    }

    // A colour component outside 0 to 1 is saturated by the library and
    // breaks nothing, so colours are applied as read.
    const std::vector<JsonKey>& components = colorKeys();
    for (int i = 0; i < scFileColorCount; ++i)
    {
        ImVec4& color = style.Colors[scFileColors[i]];
        for (int c = 0; c < 4; ++c)
        {
            float& component = *componentOf(color, c);
            component =
                config.get<float>(components[static_cast<std::size_t>(4 * i + c)], component);
        }
    }
}

void write(JsonFileWrapper& config, const ImGuiStyle& style)
{
    // The field accessors hand out references; a copy keeps `style` untouched.
    ImGuiStyle readable = style;
    const std::vector<JsonKey>& keys = styleKeys();
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        const StyleKey& key = scStyleKeys[i];
        if (key.number)
            config.set<float>(keys[i], key.number(readable));
        else
            config.set<bool>(keys[i], key.flag(readable));
    }
    const std::vector<JsonKey>& components = colorKeys();
    for (int i = 0; i < scFileColorCount; ++i)
    {
        ImVec4& color = readable.Colors[scFileColors[i]];
        for (int c = 0; c < 4; ++c)
            config.set<float>(components[static_cast<std::size_t>(4 * i + c)],
                              *componentOf(color, c));
    }
}

template <typename T>
T readBounded(JsonFileWrapper& config, const std::string& key, T current, T builtIn, T min, T max)
{
    return readBoundedAt(config, key, current, builtIn, min, max);
}

template int readBounded<int>(JsonFileWrapper&, const std::string&, int, int, int, int);
template float readBounded<float>(JsonFileWrapper&, const std::string&, float, float, float, float);

} // namespace quelvo::imguiStyleFile
