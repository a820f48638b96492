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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using nlohmann::json;
using quelvo::JsonFileWrapper;
using namespace quelvo::fuzz;
namespace imguiStyleFile = quelvo::imguiStyleFile;

// libFuzzer's own mutations, for the custom mutator to fall back on.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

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

// Where the number literals of a JSON text start and end (outside strings).
// The text need not be valid JSON; whatever looks like a number is listed.
__attribute__((no_sanitize("coverage"))) std::vector<std::pair<std::size_t, std::size_t>>
numbersIn(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::pair<std::size_t, std::size_t>> numbers;
    bool inString = false;
    char before = 0;
    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = static_cast<char>(data[i]);
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if ((c == '-' || (c >= '0' && c <= '9')) &&
                 (before == ':' || before == ',' || before == '['))
        {
            std::size_t end = i + 1;
            while (end < size && std::strchr("+-.0123456789eE", static_cast<char>(data[end])) &&
                   data[end] != 0)
                ++end;
            numbers.emplace_back(i, end);
            i = end - 1;
        }
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            before = c;
    }
    return numbers;
}

// A number for a style value: the edges of the ranges the program accepts and
// just beyond them, the float type's own edges, or any float at all.
std::string someNumber(std::minstd_rand& random)
{
    const auto& ranges = imguiStyleFile::keyRanges();
    const auto& range = ranges[random() % ranges.size()];
    switch (random() % 8)
    {
    case 0:
        return "0";
    case 1:
        return std::to_string(static_cast<int>(random() % 300) - 20);
    case 2:
    case 3:
    {
        const float edge = random() % 2 ? range.min : range.max;
        const float beyond = std::nextafter(edge, random() % 2 ? HUGE_VALF : -HUGE_VALF);
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", random() % 2 ? edge : beyond);
        return text;
    }
    case 4:
    {
        static const char* const scEdges[] = {"3.4028235e38", "3.5e38",     "-3.5e38",
                                              "1e-45",        "1e-46",      "1e308",
                                              "-0",           "4294967296", "2147483648"};
        return scEdges[random() % (sizeof scEdges / sizeof scEdges[0])];
    }
    default:
    {
        const float value =
            std::uniform_real_distribution<float>(-2.f, 2.f)(random) * std::max(1.f, range.max);
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", value);
        return text;
    }
    }
}

// Inputs run, and of them those that read as JSON and went on to the style.
// libFuzzer's rate counts both; the end of a run says how many went on.
std::size_t gInputs = 0;
std::size_t gStyles = 0;

// The last style files that read, for the mutator to start from.
constexpr std::size_t scKeptStyleFiles = 64;
std::vector<std::string> gStyleFiles;

void reportStyles()
{
    std::fprintf(stderr, "style files read: %zu of %zu inputs\n", gStyles, gInputs);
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
    std::atexit(reportStyles);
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

// Almost every byte-level change breaks a style file's JSON, and a file that
// does not read stops at the load; the corpus fills with such files, since
// the parser's coverage counts. So a quarter of the mutations change bytes
// (the dictionary's keys among them) and the rest put a new number in place of
// one of the text's: in the input given, or in a style file that read lately.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    const unsigned int choice = random() % 8;
    if (choice < 2)
        return LLVMFuzzerMutate(data, size, maxSize);
    if (choice < 5 && !gStyleFiles.empty())
    {
        const std::string& file = gStyleFiles[random() % gStyleFiles.size()];
        if (file.size() <= maxSize)
        {
            std::memcpy(data, file.data(), file.size());
            size = file.size();
        }
    }
    const auto numbers = numbersIn(data, size);
    if (numbers.empty())
        return LLVMFuzzerMutate(data, size, maxSize);
    const auto [start, end] = numbers[random() % numbers.size()];
    const std::string number = someNumber(random);
    const std::size_t newSize = size - (end - start) + number.size();
    if (newSize > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memmove(data + start + number.size(), data + end, size - end);
    std::memcpy(data + start, number.data(), number.size());
    return newSize;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ++gInputs;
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
    if (gStyleFiles.size() < scKeptStyleFiles)
        gStyleFiles.push_back(text);
    else
        gStyleFiles[gStyles % scKeptStyleFiles] = text;
    ++gStyles;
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
