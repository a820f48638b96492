#include "framework/ImGuiWrapper.hpp"

#include "framework/ImGuiSfml.hpp"
#include "framework/ImGuiStyleFile.hpp"
#include "framework/Warning.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb_truetype.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo
{

namespace
{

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

ImGuiWrapper::ImGuiWrapper(sf::RenderWindow& window, FramePacer* frames)
    : mConfig(scConfigPath), mIniFilename(), mFrames(frames), mPictureChange()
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
    // The constructor runs inside a step whose postUpdate ends a frame; until
    // now ImGui has been given no time step, so the first frame takes its own.
    openFrame(sf::seconds(ImGui::GetIO().DeltaTime));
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
    openFrame(dt);
}

void ImGuiWrapper::postUpdate(const sf::Time&)
{
    // Finishing the frame here rather than when it is drawn lets its picture
    // be compared with the last one on steps that draw nothing.
    ImGui::Render();
    if (mFrames != nullptr && mPictureChange.changed(ImGui::GetDrawData()))
        mFrames->requestFrames();
}

bool ImGuiWrapper::wantsSteps() const
{
    return imguiSfml::needsFrames();
}

void ImGuiWrapper::quietStep(const sf::Time& dt)
{
    mQuietTime += dt;
}

void ImGuiWrapper::openFrame(const sf::Time& dt)
{
    imguiSfml::update(dt + mQuietTime);
    mQuietTime = sf::Time::Zero;
}

void ImGuiWrapper::readConfig()
{
    ImGuiIO& io = ImGui::GetIO();

    mIniFilename = mConfig.get<std::string>("/io/inifilename", "data/imgui.ini");
    io.IniFilename = mIniFilename.c_str();
    loadWindowLayout(io);

    const std::string font = mConfig.get<std::string>("/io/font", "fonts/Roboto-Medium.ttf");
    const int fontSize =
        imguiStyleFile::readBounded(mConfig, "/io/fontSize", scBuiltInFontSize, scBuiltInFontSize,
                                    scMinFontSize, scMaxFontSize);
    loadFont(font, fontSize);

    io.FontGlobalScale = imguiStyleFile::readBounded(mConfig, "/io/fontGlobalScale", 1.f, 1.f,
                                                     scMinFontScale, scMaxFontScale);
    io.FontAllowUserScaling = mConfig.get<bool>("/io/fontAllowUserScaling", false);

    imguiSfml::updateFontTexture();

    ImGuiStyle& style = ImGui::GetStyle();
    imguiStyleFile::setBuiltIn(style);
    imguiStyleFile::read(mConfig, style);
}

void ImGuiWrapper::writeConfig()
{
    imguiStyleFile::write(mConfig, ImGui::GetStyle());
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
