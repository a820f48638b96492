// Any style file applied the way the UI wrapper applies it, then a few UI
// frames of the panel's kinds of widget drawn with that style on a real UI
// context (no window: the draw lists are built, nothing is shown).
//
// Input: the text of json/imgui.json. The JSON library's errors are the
// program's answer to a wrongly typed value; an assertion of the UI library,
// a crash or a sanitizer report is a finding, and so is a style that does not
// survive being written and read again.

#include "FuzzSupport.hpp"
#include "framework/ImGuiStyleFile.hpp"
#include "framework/JsonFileWrapper.hpp"

#include <imgui.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using nlohmann::json;
using quelvo::JsonFileWrapper;
using namespace quelvo::fuzz;
namespace imguiStyleFile = quelvo::imguiStyleFile;

namespace
{

// The font sizes the style is tried with: the smallest and largest the
// wrapper accepts and its built-in one. Each atlas is built once and shared
// by every input's UI context.
constexpr std::array<int, 3> scFontSizes = {1, 16, 128};
std::array<ImFontAtlas*, 3> gAtlases{};

// The wrapper's bounds for the global font scale, outside which it uses 1.
constexpr float scMinFontScale = 0.1f;
constexpr float scMaxFontScale = 10.f;

ImFontAtlas* atlasFor(int fontSize)
{
    if (fontSize < 1 || fontSize > 128)
        fontSize = 16;
    if (fontSize < 4)
        return gAtlases[0];
    return fontSize < 45 ? gAtlases[1] : gAtlases[2];
}

bool nameAt(void* data, int index, const char** text)
{
    const auto& names = *static_cast<const std::vector<std::string>*>(data);
    if (index < 0 || static_cast<std::size_t>(index) >= names.size())
        return false;
    *text = names[static_cast<std::size_t>(index)].c_str();
    return true;
}

ImVec2 centreOf(ImVec2 min, ImVec2 max)
{
    return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
}

// Where the mouse is and what it does in one frame.
struct Pointer
{
    ImVec2 position;
    bool down;
    float wheel;
};

// What the panel's widgets edit; fresh for every input, so that a finding
// replays from its input alone.
struct PanelState
{
    std::vector<std::string> styles = {"Hero", "Slime", "a rather long style name"};
    std::vector<std::string> files = {"a.png", "b.png", "c.png", "d.png", "e.png"};
    int zoom = 4;
    float background[3] = {0.5f, 0.78f, 0.77f};
    int selectedStyle = 0;
    int selectedFile = 1;
    int frame = 2;
    int speed = 6;
    char path[256] = "textures/examples";
    char filter[256] = "walk, -old";
};

// The panel's widgets in the panel's window. Returns the centres of the
// style combo and of the filter field, for the next frames to click on.
std::pair<ImVec2, ImVec2> drawPanel(PanelState& state, bool openModal)
{
    ImGui::SetNextWindowPos(ImVec2(970.f, 10.f), ImGuiCond_Appearing, ImVec2(0.f, 0.f));
    ImGui::SetNextWindowSize(ImVec2(300.f, 700.f), ImGuiCond_Appearing);
    ImGui::Begin("Murvane", nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
    ImVec2 combo;
    ImVec2 field;
    if (ImGui::CollapsingHeader("View", ImGuiTreeNodeFlags_DefaultOpen))
    {
        ImGui::Spacing();
        ImGui::SliderInt("Zoom Level", &state.zoom, 1, 8, "%d");
        ImGui::ColorEdit3("Background", state.background);
    }
    if (ImGui::CollapsingHeader("Animation", ImGuiTreeNodeFlags_DefaultOpen))
    {
        ImGui::Combo("Sheet Style", &state.selectedStyle, nameAt, &state.styles,
                     static_cast<int>(state.styles.size()));
        combo = centreOf(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::TextDisabled("This pose has no frames.");
        ImGui::ImageButton(reinterpret_cast<ImTextureID>(std::intptr_t(1)), ImVec2(24.f, 24.f));
        ImGui::SameLine();
        ImGui::ImageButton(reinterpret_cast<ImTextureID>(std::intptr_t(2)), ImVec2(24.f, 24.f));
        ImGui::SameLine();
        ImGui::SliderInt("##Display Frame", &state.frame, 0, 7, "%d");
        ImGui::InputInt("Frame Speed", &state.speed, 1, 100);
    }
    if (ImGui::CollapsingHeader("Files", ImGuiTreeNodeFlags_DefaultOpen))
    {
        ImGui::InputText("Files Path", state.path, sizeof(state.path));
        if (ImGui::Button("Search Files") || openModal)
            ImGui::OpenPopup("Error##InvalidPath");
        if (ImGui::BeginPopupModal("Error##InvalidPath", nullptr,
                                   ImGuiWindowFlags_AlwaysAutoResize))
        {
            ImGui::Text("Invalid Path!");
            if (ImGui::Button("Ok"))
                ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        ImGui::InputText("Filter##Files Filter", state.filter, sizeof(state.filter));
        field = centreOf(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::ListBox("##Files List", &state.selectedFile, nameAt, &state.files,
                       static_cast<int>(state.files.size()));
    }
    ImGui::End();
    return {combo, field};
}

// Whether every vertex the draw lists hold is a number. The loop runs over
// thousands of vertices a frame and its branches tell the fuzzer nothing, so
// it stays out of the coverage feedback.
__attribute__((no_sanitize("coverage"))) bool verticesAreNumbers(const ImDrawData& drawData)
{
    for (int list = 0; list < drawData.CmdListsCount; ++list)
    {
        for (const ImDrawVert& vertex : drawData.CmdLists[list]->VtxBuffer)
        {
            if (!(vertex.pos.x == vertex.pos.x && vertex.pos.y == vertex.pos.y))
                return false;
        }
    }
    return true;
}

// Runs the panel for a few frames on a fresh context: plain, the style combo
// clicked open, the filter field clicked and typed into, the wheel turned,
// and the error popup shown over it all.
void runFrames(const ImGuiStyle& style, ImFontAtlas* atlas, float fontScale)
{
    ImGuiContext* context = ImGui::CreateContext(atlas);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(1280.f, 720.f);
    io.DeltaTime = 1.f / 60.f;
    io.FontGlobalScale = fontScale;
    ImGui::GetStyle() = style;

    PanelState state;
    std::pair<ImVec2, ImVec2> targets{ImVec2(0.f, 0.f), ImVec2(0.f, 0.f)};
    for (int frame = 0; frame < 10; ++frame)
    {
        Pointer pointer{ImVec2(1100.f, 600.f), false, 0.f};
        if (frame == 1 || frame == 2)
            pointer = {targets.first, frame == 1, 0.f};
        else if (frame == 4 || frame == 5)
            pointer = {targets.second, frame == 4, 0.f};
        else if (frame == 7)
            pointer = {ImVec2(1100.f, 400.f), false, -3.f};
        io.MousePos = pointer.position;
        io.MouseDown[0] = pointer.down;
        io.MouseWheel = pointer.wheel;
        if (frame == 6)
            io.AddInputCharactersUTF8(",run\xC3\xA9");

        ImGui::NewFrame();
        targets = drawPanel(state, frame == 8);
        ImGui::Render();
        FUZZ_REQUIRE(verticesAreNumbers(*ImGui::GetDrawData()));
    }
    ImGui::DestroyContext(context);
}

} // namespace

// The UI library is not instrumented, so the sanitizer's allocator checks
// nothing of its memory, yet each of its thousands of small allocations per
// input paid for a stack trace, a fill and a place in quarantine: most of the
// target's time. Its memory comes straight from the C library instead; the
// program's own code under test keeps the sanitizer's allocator.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void __libc_free(void* block);

static void* uiAllocate(std::size_t size, void*)
{
    return __libc_malloc(size);
}

static void uiFree(void* block, void*)
{
    __libc_free(block);
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceErrorStream();
    // Before the first atlas, so that every block the library holds is freed
    // by the allocator that made it.
    ImGui::SetAllocatorFunctions(uiAllocate, uiFree);
    for (std::size_t i = 0; i < scFontSizes.size(); ++i)
    {
        gAtlases[i] = new ImFontAtlas();
        ImFontConfig config;
        config.SizePixels = static_cast<float>(scFontSizes[i]);
        gAtlases[i]->AddFontDefault(&config);
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        gAtlases[i]->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path path = scratchFolder() / "imgui.json";
    placeFile(path, text);

    JsonFileWrapper config(path.string());
    // A file that does not read leaves an empty document, so every such
    // input would go on exactly as the seed "{}" does. Most mutations of a
    // style file break its JSON; running the same built-in style for each of
    // them took most of the target's time. What becomes of the file itself
    // (kept aside byte for byte) is the settings target's to check.
    if (!config.loadNote().empty())
    {
        FUZZ_REQUIRE(config.getJson() == json::object());
        return 0;
    }
    ImGuiStyle style;
    int fontSize = 16;
    float fontScale = 1.f;
    try
    {
        fontSize = config.get<int>("/io/fontSize", 16);
        fontScale = config.get<float>("/io/fontGlobalScale", 1.f);
        imguiStyleFile::setBuiltIn(style);
        imguiStyleFile::read(config, style);
    }
    catch (const json::exception&)
    {
        return 0;
    }
    if (!(fontScale >= scMinFontScale && fontScale <= scMaxFontScale))
        fontScale = 1.f;

    runFrames(style, atlasFor(fontSize), fontScale);

    // The style as stored reads back as itself, with nothing to replace.
    imguiStyleFile::write(config, style);
    ImGuiStyle reread;
    imguiStyleFile::setBuiltIn(reread);
    imguiStyleFile::read(config, reread);
    // Written over what the first write left, the reread style changes no
    // value: the document already holds every key of the style, so the write
    // only replaces values. The JSON library's hash of the document reads
    // every member and value (the kind of a number too) and, unlike a copy,
    // allocates nothing.
    const std::size_t written = std::hash<json>{}(config.getJson());
    imguiStyleFile::write(config, reread);
    FUZZ_REQUIRE(std::hash<json>{}(config.getJson()) == written);
    return 0;
}
