#include "framework/ImGuiSfml.hpp"

#include "framework/ImGuiInputQueue.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Clipboard.hpp>
#include <SFML/Window/Context.hpp>
#include <SFML/Window/Cursor.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Mouse.hpp>

#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace quelvo::imguiSfml
{
namespace
{
/// ImGui refuses a zero time step; a paused caller still gets a valid frame.
constexpr float scMinDeltaTime = 1.0e-6f;
static_assert(ImGuiInputQueue::scKeyCount <=
                  static_cast<int>(sizeof(ImGuiIO::KeysDown) / sizeof(bool)),
              "SFML key codes index io.KeysDown directly");
static_assert(ImGuiInputQueue::scButtonCount <=
              static_cast<int>(sizeof(ImGuiIO::MouseDown) / sizeof(bool)));

/// Everything the binding keeps between calls, owned through io.BackendPlatformUserData
/// like ImGui's own platform backends do.
struct Backend
{
    explicit Backend(sf::RenderWindow& window) : mWindow(window), mFocused(window.hasFocus()) {}

    sf::RenderWindow& mWindow;
    /// Followed from the focus events: asking the window system every frame
    /// costs a round trip to it 60 times a second, even while nothing happens.
    bool mFocused;
    /// The pointer is read from the window system once after the events that
    /// can leave its place stale (the start, the focus coming back, the
    /// pointer entering); moves in between arrive as events.
    bool mPointerStale = true;
    /// What was last applied to the window, so the cursor is only touched when it changes.
    ImGuiMouseCursor mAppliedCursor = ImGuiMouseCursor_COUNT;
    bool mCursorHidden = false;
    bool mCursorTouched = false;

    ImGuiInputQueue mInput;

    /// ImGui keeps the returned pointer until the next call.
    std::string mClipboard;
};

Backend* backend()
{
    if (ImGui::GetCurrentContext() == nullptr)
        return nullptr;
    return static_cast<Backend*>(ImGui::GetIO().BackendPlatformUserData);
}

/// Makes a GL context current for creating or deleting shared GL objects: the window's
/// while it is open, else a temporary one (SFML shares objects between all its contexts).
class GlScope
{
public:
    explicit GlScope(sf::RenderWindow& window)
    {
        if (!window.isOpen() || !window.setActive(true))
            mFallback.emplace();
    }

private:
    std::optional<sf::Context> mFallback;
};

const char* getClipboardText(void* userData)
{
    auto* state = static_cast<Backend*>(userData);
    const std::basic_string<sf::Uint8> utf8 = sf::Clipboard::getString().toUtf8();
    state->mClipboard.assign(utf8.begin(), utf8.end());
    return state->mClipboard.c_str();
}

void setClipboardText(void*, const char* text)
{
    sf::Clipboard::setString(sf::String::fromUtf8(text, text + std::strlen(text)));
}

void mapKeys(ImGuiIO& io)
{
    io.KeyMap[ImGuiKey_Tab] = sf::Keyboard::Tab;
    io.KeyMap[ImGuiKey_LeftArrow] = sf::Keyboard::Left;
    io.KeyMap[ImGuiKey_RightArrow] = sf::Keyboard::Right;
    io.KeyMap[ImGuiKey_UpArrow] = sf::Keyboard::Up;
    io.KeyMap[ImGuiKey_DownArrow] = sf::Keyboard::Down;
    io.KeyMap[ImGuiKey_PageUp] = sf::Keyboard::PageUp;
    io.KeyMap[ImGuiKey_PageDown] = sf::Keyboard::PageDown;
    io.KeyMap[ImGuiKey_Home] = sf::Keyboard::Home;
    io.KeyMap[ImGuiKey_End] = sf::Keyboard::End;
    io.KeyMap[ImGuiKey_Insert] = sf::Keyboard::Insert;
    io.KeyMap[ImGuiKey_Delete] = sf::Keyboard::Delete;
    io.KeyMap[ImGuiKey_Backspace] = sf::Keyboard::Backspace;
    io.KeyMap[ImGuiKey_Space] = sf::Keyboard::Space;
    io.KeyMap[ImGuiKey_Enter] = sf::Keyboard::Enter;
    io.KeyMap[ImGuiKey_Escape] = sf::Keyboard::Escape;
    // SFML reports the keypad's Enter as the main one.
    io.KeyMap[ImGuiKey_KeyPadEnter] = sf::Keyboard::Enter;
    io.KeyMap[ImGuiKey_A] = sf::Keyboard::A;
    io.KeyMap[ImGuiKey_C] = sf::Keyboard::C;
    io.KeyMap[ImGuiKey_V] = sf::Keyboard::V;
    io.KeyMap[ImGuiKey_X] = sf::Keyboard::X;
    io.KeyMap[ImGuiKey_Y] = sf::Keyboard::Y;
    io.KeyMap[ImGuiKey_Z] = sf::Keyboard::Z;
}

/// An SFML window keeps redefining the last cursor it was given, up to its own destruction,
/// and X aborts the program on a freed one; so the cursors are loaded once and kept for the
/// whole process instead of being owned by one binding.
const std::array<const sf::Cursor*, ImGuiMouseCursor_COUNT>& systemCursors()
{
    static const std::array<const sf::Cursor*, ImGuiMouseCursor_COUNT> cursors = []
    {
        constexpr std::array<sf::Cursor::Type, ImGuiMouseCursor_COUNT> types = {
            sf::Cursor::Arrow,                  // ImGuiMouseCursor_Arrow
            sf::Cursor::Text,                   // ImGuiMouseCursor_TextInput
            sf::Cursor::SizeAll,                // ImGuiMouseCursor_ResizeAll
            sf::Cursor::SizeVertical,           // ImGuiMouseCursor_ResizeNS
            sf::Cursor::SizeHorizontal,         // ImGuiMouseCursor_ResizeEW
            sf::Cursor::SizeBottomLeftTopRight, // ImGuiMouseCursor_ResizeNESW
            sf::Cursor::SizeTopLeftBottomRight, // ImGuiMouseCursor_ResizeNWSE
            sf::Cursor::Hand,                   // ImGuiMouseCursor_Hand
            sf::Cursor::NotAllowed,             // ImGuiMouseCursor_NotAllowed
        };
        std::array<const sf::Cursor*, ImGuiMouseCursor_COUNT> loaded{};
        for (std::size_t i = 0; i < types.size(); ++i)
        {
            auto cursor = std::make_unique<sf::Cursor>();
            if (cursor->loadFromSystem(types[i]))
                loaded[i] = cursor.release();
        }
        return loaded;
    }();
    return cursors;
}

/// Hands one frame's input to ImGui.
void applyInput(ImGuiIO& io, const ImGuiInputQueue::Frame& input)
{
    io.MousePos = input.pointer ? ImVec2(static_cast<float>(input.pointer->x),
                                         static_cast<float>(input.pointer->y))
                                : ImVec2(-FLT_MAX, -FLT_MAX);
    for (std::size_t i = 0; i < input.buttonsDown.size(); ++i)
        io.MouseDown[i] = input.buttonsDown[i];
    io.MouseWheel += input.wheelY;
    io.MouseWheelH += input.wheelX;
    for (const sf::Uint32 character : input.characters)
        io.AddInputCharacter(character);
    for (std::size_t i = 0; i < input.keysDown.size(); ++i)
        io.KeysDown[i] = input.keysDown[i];
    io.KeyCtrl = input.ctrl;
    io.KeyShift = input.shift;
    io.KeyAlt = input.alt;
    io.KeySuper = input.super;
}

/// Applies the cursor ImGui asked for during the previous frame.
void updateCursor(Backend& state, const ImGuiIO& io)
{
    if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange)
        return;
    sf::RenderWindow& window = state.mWindow;
    const ImGuiMouseCursor wanted = ImGui::GetMouseCursor();
    const bool hide = io.MouseDrawCursor || wanted == ImGuiMouseCursor_None;
    if (hide)
    {
        if (!state.mCursorHidden || !state.mCursorTouched)
            window.setMouseCursorVisible(false);
        state.mCursorHidden = true;
        state.mCursorTouched = true;
        return;
    }
    if (state.mCursorHidden || !state.mCursorTouched)
        window.setMouseCursorVisible(true);
    if (wanted != state.mAppliedCursor || !state.mCursorTouched)
    {
        const auto& cursors = systemCursors();
        const sf::Cursor* cursor =
            wanted < ImGuiMouseCursor_COUNT ? cursors[static_cast<std::size_t>(wanted)] : nullptr;
        if (cursor == nullptr)
            cursor = cursors[ImGuiMouseCursor_Arrow];
        if (cursor != nullptr)
            window.setMouseCursor(*cursor);
        state.mAppliedCursor = wanted;
    }
    state.mCursorHidden = false;
    state.mCursorTouched = true;
}

} // namespace

void init(sf::RenderWindow& window, bool loadDefaultFont)
{
    IM_ASSERT(ImGui::GetCurrentContext() == nullptr &&
              "imguiSfml::init: already initialised, or another ImGui context is current");
    if (!window.isOpen())
        throw std::invalid_argument("imguiSfml::init needs an open window");

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();

    auto state = std::make_unique<Backend>(window);

    io.BackendPlatformName = "quelvo_imgui_sfml";
    io.BackendFlags |= ImGuiBackendFlags_HasSetMousePos;
    if (systemCursors()[ImGuiMouseCursor_Arrow] != nullptr)
        io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    mapKeys(io);
    io.GetClipboardTextFn = &getClipboardText;
    io.SetClipboardTextFn = &setClipboardText;
    io.ClipboardUserData = state.get();
    const sf::Vector2u size = window.getSize();
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    io.BackendPlatformUserData = state.release();

    {
        GlScope gl(window);
        ImGui_ImplOpenGL2_Init();
    }
    if (loadDefaultFont)
    {
        io.Fonts->AddFontDefault();
        updateFontTexture();
    }
}

void processEvent(const sf::Event& event)
{
    Backend* state = backend();
    IM_ASSERT(state != nullptr && "imguiSfml::processEvent before init");
    state->mInput.push(event);
    if (event.type == sf::Event::LostFocus)
    {
        state->mFocused = false;
        ImGui::GetIO().AddFocusEvent(false);
    }
    else if (event.type == sf::Event::GainedFocus)
    {
        state->mFocused = true;
        state->mPointerStale = true;
        ImGui::GetIO().AddFocusEvent(true);
    }
    else if (event.type == sf::Event::MouseEntered)
    {
        state->mPointerStale = true;
    }
}

void update(sf::Time dt)
{
    Backend* state = backend();
    IM_ASSERT(state != nullptr && "imguiSfml::update before init");
    ImGuiIO& io = ImGui::GetIO();
    if (ImGui::GetCurrentContext()->WithinFrameScope)
        ImGui::EndFrame();

    sf::RenderWindow& window = state->mWindow;
    const sf::Vector2u size = window.getSize();
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    io.DisplayFramebufferScale = ImVec2(1.f, 1.f);
    const float seconds = dt.asSeconds();
    io.DeltaTime = seconds > 0.f ? seconds : scMinDeltaTime;
    if (!io.Fonts->IsBuilt() || io.Fonts->TexID == nullptr)
        updateFontTexture();

    std::optional<sf::Vector2i> polledPointer;
    if (state->mFocused)
    {
        if (io.WantSetMousePos)
        {
            sf::Mouse::setPosition(
                sf::Vector2i(static_cast<int>(io.MousePos.x), static_cast<int>(io.MousePos.y)),
                window);
        }
        else if (state->mPointerStale)
        {
            polledPointer = sf::Mouse::getPosition(window);
            state->mPointerStale = false;
        }
    }
    applyInput(io, state->mInput.takeFrame(polledPointer));
    updateCursor(*state, io);

    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();
}

void render()
{
    Backend* state = backend();
    IM_ASSERT(state != nullptr && "imguiSfml::render before init");
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    if (context.FrameCount > 0 && context.FrameCountRendered != context.FrameCount)
        ImGui::Render();
    ImDrawData* drawData = ImGui::GetDrawData();
    if (drawData == nullptr || drawData->CmdListsCount == 0 || drawData->DisplaySize.x <= 0.f ||
        drawData->DisplaySize.y <= 0.f)
        return;
    sf::RenderWindow& window = state->mWindow;
    if (!window.setActive(true))
        return;

    // pushGLStates also resets the texture matrix SFML leaves scaled for its last texture,
    // which would otherwise distort ImGui's normalised coordinates.
    window.pushGLStates();
    ImGui_ImplOpenGL2_RenderDrawData(drawData);
    window.popGLStates();
    // popGLStates restores GL but not SFML's cache of it (bound texture, blend mode, view
    // applied), which pushGLStates had reset; resetting again brings both back in line.
    window.resetGLStates();
}

void shutdown()
{
    Backend* state = backend();
    IM_ASSERT(state != nullptr && "imguiSfml::shutdown before init, or twice");
    ImGuiIO& io = ImGui::GetIO();
    {
        GlScope gl(state->mWindow);
        ImGui_ImplOpenGL2_Shutdown();
    }
    // The window keeps the last cursor it was given; show it again in case ImGui hid it.
    if (state->mCursorHidden && state->mWindow.isOpen())
        state->mWindow.setMouseCursorVisible(true);
    io.BackendPlatformUserData = nullptr;
    io.BackendPlatformName = nullptr;
    io.ClipboardUserData = nullptr;
    std::unique_ptr<Backend> owned(state);
    ImGui::DestroyContext();
}

void updateFontTexture()
{
    Backend* state = backend();
    IM_ASSERT(state != nullptr && "imguiSfml::updateFontTexture before init");
    GlScope gl(state->mWindow);
    ImGui_ImplOpenGL2_DestroyFontsTexture();
    ImGui_ImplOpenGL2_CreateFontsTexture();
}
bool wantsInput(const sf::Event& event)
{
    if (ImGui::GetCurrentContext() == nullptr)
        return false;
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type)
    {
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
    case sf::Event::TextEntered:
        return io.WantCaptureKeyboard || io.WantTextInput;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
        return io.WantCaptureMouse;
    default:
        return false;
    }
}

bool needsFrames()
{
    const Backend* const bound = backend();
    if (bound == nullptr)
        return false;
    if (bound->mInput.waiting() > 0)
        return true;
    const ImGuiIO& io = ImGui::GetIO();
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const auto held = [](const auto& states)
    { return std::any_of(std::begin(states), std::end(states), [](bool down) { return down; }); };
    return held(io.KeysDown) || held(io.MouseDown) || io.WantTextInput || g.ActiveId != 0 ||
           g.NavWindowingTarget != nullptr || g.SettingsDirtyTimer > 0.f ||
           ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

} // namespace quelvo::imguiSfml
