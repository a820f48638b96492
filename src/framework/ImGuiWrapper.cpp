#include "framework/ImGuiWrapper.hpp"

#include "framework/ImGuiSfml.hpp"
#include "framework/Warning.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb_truetype.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo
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

// In the order the file is read.
const StyleKey scStyleKeys[] = {
    {"/style/alpha", member<&ImGuiStyle::Alpha>, nullptr, 1.f, 0.f, 1.f},
    {"/style/windowPadding/x", memberX<&ImGuiStyle::WindowPadding>, nullptr, 8.f, 0.f, 64.f},
    {"/style/windowPadding/y", memberY<&ImGuiStyle::WindowPadding>, nullptr, 8.f, 0.f, 64.f},
    {"/style/windowRounding", member<&ImGuiStyle::WindowRounding>, nullptr, 7.f, 0.f, 64.f},
    {"/style/windowBorderSize", member<&ImGuiStyle::WindowBorderSize>, nullptr, 1.f, 0.f, 8.f},
    {"/style/windowMinSize/x", memberX<&ImGuiStyle::WindowMinSize>, nullptr, 32.f, 1.f, 1024.f},
    {"/style/windowMinSize/y", memberY<&ImGuiStyle::WindowMinSize>, nullptr, 32.f, 1.f, 1024.f},
    {"/style/windowTitleAlign/x", memberX<&ImGuiStyle::WindowTitleAlign>, nullptr, 0.f, 0.f, 1.f},
    {"/style/windowTitleAlign/y", memberY<&ImGuiStyle::WindowTitleAlign>, nullptr, 0.5f, 0.f, 1.f},
    {"/style/childRounding", member<&ImGuiStyle::ChildRounding>, nullptr, 0.f, 0.f, 64.f},
    {"/style/childBorderSize", member<&ImGuiStyle::ChildBorderSize>, nullptr, 1.f, 0.f, 8.f},
    {"/style/popupRounding", member<&ImGuiStyle::PopupRounding>, nullptr, 0.f, 0.f, 64.f},
    {"/style/popupBorderSize", member<&ImGuiStyle::PopupBorderSize>, nullptr, 1.f, 0.f, 8.f},
    {"/style/framePadding/x", memberX<&ImGuiStyle::FramePadding>, nullptr, 4.f, 0.f, 64.f},
    {"/style/framePadding/y", memberY<&ImGuiStyle::FramePadding>, nullptr, 3.f, 0.f, 64.f},
    {"/style/frameRounding", member<&ImGuiStyle::FrameRounding>, nullptr, 0.f, 0.f, 64.f},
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
    {"/style/scrollbarRounding", member<&ImGuiStyle::ScrollbarRounding>, nullptr, 9.f, 0.f, 64.f},
    {"/style/grabMinSize", member<&ImGuiStyle::GrabMinSize>, nullptr, 10.f, 1.f, 64.f},
    {"/style/grabRounding", member<&ImGuiStyle::GrabRounding>, nullptr, 0.f, 0.f, 64.f},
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

static_assert(sizeof(scFileColors) / sizeof(scFileColors[0]) == 42);

std::string colorKey(int index, const char* component)
{
    return "/style/colors/" + std::to_string(index) + "/" + component;
}

// Reads a number and replaces it by `builtIn` when it lies outside
// [min, max]: the replacement is what the UI uses, so it is what gets stored.
template <typename T>
T boundedGet(JsonFileWrapper& config, const std::string& key, T current, T builtIn, T min, T max)
{
    const T value = config.get<T>(key, current);
    if (value >= min && value <= max)
        return value;
    std::ostringstream line;
    line << "ImGuiWrapper - " << key << " must lie between " << min << " and " << max << "; using "
         << builtIn;
    warn(line.str());
    config.set<T>(key, builtIn);
    return builtIn;
}

constexpr int scBuiltInFontSize = 16;
constexpr int scMinFontSize = 1;
constexpr int scMaxFontSize = 128;
constexpr float scMinFontScale = 0.1f;
constexpr float scMaxFontScale = 10.f;

// The font data, when the file can be read and the UI library's font reader
// accepts it; the library itself aborts on a file it cannot open or parse.
std::vector<unsigned char> readUsableFont(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    if (data.size() < 12)
        return {};
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    stbtt_fontinfo info;
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset))
        return {};
    return data;
}

// Hands the UI library its window-layout file, keeping only the sections of
// windows. The library trusts the file: the column count in a table
// section's name sizes an allocation and the loop that fills it, and a count
// it never wrote itself (negative, or beyond its 64 columns) overruns the
// heap. The program draws no tables, so nothing is lost. A path that is not a
// regular file is not used at all: the library would block on a pipe at every
// load and save.
void loadWindowLayout(ImGuiIO& io)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(io.IniFilename, error);
    if (!std::filesystem::exists(status))
        return;
    if (!std::filesystem::is_regular_file(status))
    {
        warn("ImGuiWrapper - " + std::string(io.IniFilename) +
             " is not a regular file; the window layout is not kept");
        io.IniFilename = nullptr;
        return;
    }

    std::ifstream file(io.IniFilename, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const ImGuiSettingsHandler* const windows = ImGui::FindSettingsHandler("Window");
    std::string kept;
    bool keeping = false;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // A section starts as the library reads one: "[Type][Name]", the type
        // ending at its first ']' (or at a zero byte), a '[' somewhere after it.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        {
            const std::size_t typeEnd = line.find(']', 1);
            if (line.find('[', typeEnd + 1) != std::string_view::npos)
            {
                const std::string type(line.substr(1, typeEnd - 1));
                keeping = ImGui::FindSettingsHandler(type.c_str()) == windows;
            }
        }
        if (keeping)
        {
            kept.append(line);
            kept.push_back('\n');
        }
    }
    ImGui::LoadIniSettingsFromMemory(kept.data(), kept.size());
}

} // namespace

ImGuiWrapper::ImGuiWrapper(sf::RenderWindow& window) : mConfig(scConfigPath), mIniFilename()
{
    imguiSfml::init(window, false);
    try
    {
        readConfig();
    }
    catch (...)
    {
        imguiSfml::shutdown();
        throw;
    }
    ImGui::NewFrame();
}

ImGuiWrapper::~ImGuiWrapper()
{
    writeConfig();
    imguiSfml::shutdown();
}

void ImGuiWrapper::handleEvent(const sf::Event& event)
{
    imguiSfml::processEvent(event);
}

void ImGuiWrapper::preUpdate(const sf::Time& dt)
{
    imguiSfml::update(dt);
}

void ImGuiWrapper::postUpdate(const sf::Time&)
{
    ImGui::EndFrame();
}

std::vector<ImGuiWrapper::StyleKeyRange> ImGuiWrapper::styleKeyRanges()
{
    std::vector<StyleKeyRange> ranges;
    for (const StyleKey& key : scStyleKeys)
        ranges.push_back({key.key, key.flag != nullptr, key.builtIn, key.min, key.max});
    return ranges;
}

void ImGuiWrapper::setBuiltInStyle(ImGuiStyle& style)
{
    for (const StyleKey& key : scStyleKeys)
    {
        if (key.number)
            key.number(style) = key.builtIn;
        else
            key.flag(style) = key.builtIn != 0.f;
    }
}

void ImGuiWrapper::readStyle(JsonFileWrapper& config, ImGuiStyle& style)
{
    for (const StyleKey& key : scStyleKeys)
    {
        if (key.number)
        {
            float& field = key.number(style);
            field = boundedGet(config, key.key, field, key.builtIn, key.min, key.max);
        }
        else
        {
            bool& field = key.flag(style);
            field = config.get<bool>(key.key, field);
        }
    }

    // A colour component outside 0 to 1 is saturated by the library and
    // breaks nothing, so colours are applied as read.
    for (int i = 0; i < 42; ++i)
    {
        ImVec4& color = style.Colors[scFileColors[i]];
        color.x = config.get<float>(colorKey(i, "x"), color.x);
        color.y = config.get<float>(colorKey(i, "y"), color.y);
        color.w = config.get<float>(colorKey(i, "w"), color.w);
        color.z = config.get<float>(colorKey(i, "z"), color.z);
    }
}

void ImGuiWrapper::writeStyle(JsonFileWrapper& config, const ImGuiStyle& style)
{
    // The field accessors hand out references; a copy keeps `style` untouched.
    ImGuiStyle readable = style;
    for (const StyleKey& key : scStyleKeys)
    {
        if (key.number)
            config.set<float>(key.key, key.number(readable));
        else
            config.set<bool>(key.key, key.flag(readable));
    }
    for (int i = 0; i < 42; ++i)
    {
        const ImVec4& color = style.Colors[scFileColors[i]];
        config.set<float>(colorKey(i, "x"), color.x);
        config.set<float>(colorKey(i, "y"), color.y);
        config.set<float>(colorKey(i, "w"), color.w);
        config.set<float>(colorKey(i, "z"), color.z);
    }
}

void ImGuiWrapper::readConfig()
{
    ImGuiIO& io = ImGui::GetIO();

    mIniFilename = mConfig.get<std::string>("/io/inifilename", "data/imgui.ini");
    io.IniFilename = mIniFilename.c_str();
    loadWindowLayout(io);

    const std::string font = mConfig.get<std::string>("/io/font", "fonts/Roboto-Medium.ttf");
    const int fontSize = boundedGet(mConfig, "/io/fontSize", scBuiltInFontSize, scBuiltInFontSize,
                                    scMinFontSize, scMaxFontSize);
    loadFont(font, fontSize);

    io.FontGlobalScale =
        boundedGet(mConfig, "/io/fontGlobalScale", 1.f, 1.f, scMinFontScale, scMaxFontScale);
    io.FontAllowUserScaling = mConfig.get<bool>("/io/fontAllowUserScaling", false);

    imguiSfml::updateFontTexture();

    ImGuiStyle& style = ImGui::GetStyle();
    setBuiltInStyle(style);
    readStyle(mConfig, style);
}

void ImGuiWrapper::writeConfig()
{
    writeStyle(mConfig, ImGui::GetStyle());
}

void ImGuiWrapper::loadFont(const std::string& path, int size)
{
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();

    std::vector<unsigned char> data = readUsableFont(path);
    if (!data.empty())
    {
        // The atlas takes ownership of memory from the UI library's allocator.
        void* owned = IM_ALLOC(data.size());
        std::copy(data.begin(), data.end(), static_cast<unsigned char*>(owned));
        atlas.AddFontFromMemoryTTF(owned, static_cast<int>(data.size()), static_cast<float>(size));
        if (atlas.Build())
            return;
        atlas.Clear();
    }

    warn("ImGuiWrapper - Failed to load the font " + path + "; using the built-in font");
    ImFontConfig config;
    config.SizePixels = static_cast<float>(size);
    atlas.AddFontDefault(&config);
}

} // namespace quelvo
