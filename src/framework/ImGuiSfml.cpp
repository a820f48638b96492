#include "framework/ImGuiSfml.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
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
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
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
constexpr int scMouseButtons = 5;
constexpr int scKeyCount = sf::Keyboard::KeyCount;
static_assert(scKeyCount <= static_cast<int>(sizeof(ImGuiIO::KeysDown) / sizeof(bool)),
              "SFML key codes index io.KeysDown directly");
static_assert(scMouseButtons <= static_cast<int>(sizeof(ImGuiIO::MouseDown) / sizeof(bool)));

/// Events wait here until a frame takes them. ImGui 1.86 only polls key and button states
/// once per frame, so a press and its release arriving between two frames would cancel
/// out; instead each frame takes events in order up to the first one that would change a
/// key or button a second time, or reorder text and key presses, and leaves the rest to
/// the next frames.
struct QueuedInput
{
    enum class Kind
    {
        Key,
        Button,
        Move,
        Leave,
        Wheel,
        Text
    };
    Kind kind = Kind::Move;
    int index = 0; ///< key code or ImGui mouse button
    bool down = false;
    sf::Vector2i position; ///< Move and Button
    float wheelX = 0.f;
    float wheelY = 0.f;
    sf::Uint32 character = 0;
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool system = false;
};

/// Beyond this many waiting events a caller has stopped opening frames; the oldest are then
/// applied straight away instead of piling up.
constexpr std::size_t scMaxQueued = 1024;

/// Everything the binding keeps between calls, owned through io.BackendPlatformUserData
/// like ImGui's own platform backends do.
struct Backend
{
    sf::RenderWindow* mWindow = nullptr;
    /// What was last applied to the window, so the cursor is only touched when it changes.
    ImGuiMouseCursor mAppliedCursor = ImGuiMouseCursor_COUNT;
    bool mCursorHidden = false;
    bool mCursorTouched = false;

    std::deque<QueuedInput> mQueue;
    /// Input as ImGui sees it; copied into ImGuiIO at every frame.
    std::array<bool, scKeyCount> mKeyDown{};
    std::array<bool, scMouseButtons> mMouseDown{};
    sf::Vector2i mMousePos;
    bool mMouseKnown = false;
    float mWheelX = 0.f;
    float mWheelY = 0.f;
    /// Modifier flags carried by this frame's key events; they cover modifiers pressed
    /// while another window had the focus.
    bool mEventCtrl = false;
    bool mEventShift = false;
    bool mEventAlt = false;
    bool mEventSuper = false;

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
    explicit GlScope(sf::RenderWindow* window)
    {
        if (window == nullptr || !window->isOpen() || !window->setActive(true))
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

int mouseButtonIndex(sf::Mouse::Button button)
{
    switch (button)
    {
    case sf::Mouse::Left:
        return ImGuiMouseButton_Left;
    case sf::Mouse::Right:
        return ImGuiMouseButton_Right;
    case sf::Mouse::Middle:
        return ImGuiMouseButton_Middle;
    case sf::Mouse::XButton1:
        return 3;
    case sf::Mouse::XButton2:
        return 4;
    default:
        return -1;
    }
}

bool keyValid(sf::Keyboard::Key code)
{
    return code >= 0 && code < scKeyCount;
}

/// Folds one event into the state ImGui will see.
void apply(Backend& state, ImGuiIO& io, const QueuedInput& input)
{
    switch (input.kind)
    {
    case QueuedInput::Kind::Key:
        state.mKeyDown[static_cast<std::size_t>(input.index)] = input.down;
        state.mEventCtrl = state.mEventCtrl || input.control;
        state.mEventShift = state.mEventShift || input.shift;
        state.mEventAlt = state.mEventAlt || input.alt;
        state.mEventSuper = state.mEventSuper || input.system;
        break;
    case QueuedInput::Kind::Button:
        state.mMouseDown[static_cast<std::size_t>(input.index)] = input.down;
        state.mMousePos = input.position;
        state.mMouseKnown = true;
        break;
    case QueuedInput::Kind::Move:
        state.mMousePos = input.position;
        state.mMouseKnown = true;
        break;
    case QueuedInput::Kind::Leave:
        state.mMouseKnown = false;
        break;
    case QueuedInput::Kind::Wheel:
        state.mWheelX += input.wheelX;
        state.mWheelY += input.wheelY;
        break;
    case QueuedInput::Kind::Text:
        io.AddInputCharacter(input.character);
        break;
    }
}

/// Applies the waiting events that fit into one frame; returns whether the mouse position
/// came from them.
bool drainQueue(Backend& state, ImGuiIO& io)
{
    std::array<bool, scKeyCount> keyChanged{};
    std::array<bool, scMouseButtons> buttonChanged{};
    bool anyKeyChanged = false;
    bool anyButtonChanged = false;
    bool textEntered = false;
    bool moved = false;
    while (!state.mQueue.empty())
    {
        const QueuedInput& input = state.mQueue.front();
        const auto index = static_cast<std::size_t>(input.index);
        bool fits = true;
        switch (input.kind)
        {
        case QueuedInput::Kind::Key:
            if (state.mKeyDown[index] != input.down)
            {
                fits = !keyChanged[index] && !textEntered;
                keyChanged[index] = anyKeyChanged = fits;
            }
            break;
        case QueuedInput::Kind::Button:
            if (state.mMouseDown[index] != input.down)
            {
                fits = !buttonChanged[index];
                buttonChanged[index] = anyButtonChanged = fits;
            }
            moved = moved || fits;
            break;
        case QueuedInput::Kind::Move:
        case QueuedInput::Kind::Leave:
            // A click lands where it happened, not where the pointer went next.
            fits = !anyButtonChanged;
            moved = moved || fits;
            break;
        case QueuedInput::Kind::Wheel:
            break;
        case QueuedInput::Kind::Text:
            fits = !anyKeyChanged && !anyButtonChanged;
            textEntered = textEntered || fits;
            break;
        }
        if (!fits)
            break;
        apply(state, io, input);
        state.mQueue.pop_front();
    }
    return moved;
}

void queue(Backend& state, const QueuedInput& input)
{
    if (state.mQueue.size() >= scMaxQueued)
    {
        apply(state, ImGui::GetIO(), state.mQueue.front());
        state.mQueue.pop_front();
    }
    state.mQueue.push_back(input);
}

void updateMouse(Backend& state, ImGuiIO& io, sf::RenderWindow& window, bool movedByEvents)
{
    if (io.WantSetMousePos && window.hasFocus())
    {
        sf::Mouse::setPosition(
            sf::Vector2i(static_cast<int>(io.MousePos.x), static_cast<int>(io.MousePos.y)), window);
    }
    else if (!movedByEvents && window.hasFocus())
    {
        // Catches pointer moves whose events never reached the binding.
        state.mMousePos = sf::Mouse::getPosition(window);
        state.mMouseKnown = true;
    }
    io.MousePos = state.mMouseKnown ? ImVec2(static_cast<float>(state.mMousePos.x),
                                             static_cast<float>(state.mMousePos.y))
                                    : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int i = 0; i < scMouseButtons; ++i)
        io.MouseDown[i] = state.mMouseDown[static_cast<std::size_t>(i)];
    io.MouseWheel += state.mWheelY;
    io.MouseWheelH += state.mWheelX;
    state.mWheelX = state.mWheelY = 0.f;
}

void updateKeyboard(Backend& state, ImGuiIO& io)
{
    for (int i = 0; i < scKeyCount; ++i)
        io.KeysDown[i] = state.mKeyDown[static_cast<std::size_t>(i)];
    io.KeyCtrl = io.KeysDown[sf::Keyboard::LControl] || io.KeysDown[sf::Keyboard::RControl] ||
                 state.mEventCtrl;
    io.KeyShift =
        io.KeysDown[sf::Keyboard::LShift] || io.KeysDown[sf::Keyboard::RShift] || state.mEventShift;
    io.KeyAlt =
        io.KeysDown[sf::Keyboard::LAlt] || io.KeysDown[sf::Keyboard::RAlt] || state.mEventAlt;
    io.KeySuper = io.KeysDown[sf::Keyboard::LSystem] || io.KeysDown[sf::Keyboard::RSystem] ||
                  state.mEventSuper;
    state.mEventCtrl = state.mEventShift = state.mEventAlt = state.mEventSuper = false;
}

/// Applies the cursor ImGui asked for during the previous frame.
void updateCursor(Backend& state, const ImGuiIO& io, sf::RenderWindow& window)
{
    if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange)
        return;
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

/// The scale that maps ImGui's display onto exactly `target` pixels; the OpenGL2 renderer
/// truncates display size times scale to get its viewport.
float framebufferScale(float display, unsigned int target)
{
    float scale = static_cast<float>(target) / display;
    while (static_cast<unsigned int>(display * scale) < target)
        scale = std::nextafter(scale, FLT_MAX);
    return scale;
}

ImVec4 toImVec4(const sf::Color& color)
{
    return ImVec4(color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f);
}
} // namespace

void init(sf::RenderWindow& window, bool loadDefaultFont)
{
    if (!window.isOpen())
        throw std::invalid_argument("imguiSfml::init needs an open window");
    if (backend() != nullptr)
        shutdown();

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();

    auto state = std::make_unique<Backend>();
    state->mWindow = &window;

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
        GlScope gl(&window);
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
    if (state == nullptr)
        return;
    QueuedInput input;
    switch (event.type)
    {
    case sf::Event::MouseMoved:
        input.kind = QueuedInput::Kind::Move;
        input.position = sf::Vector2i(event.mouseMove.x, event.mouseMove.y);
        break;
    case sf::Event::MouseLeft:
        input.kind = QueuedInput::Kind::Leave;
        break;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
        input.kind = QueuedInput::Kind::Button;
        input.index = mouseButtonIndex(event.mouseButton.button);
        if (input.index < 0)
            return;
        input.down = event.type == sf::Event::MouseButtonPressed;
        input.position = sf::Vector2i(event.mouseButton.x, event.mouseButton.y);
        break;
    case sf::Event::MouseWheelScrolled:
        input.kind = QueuedInput::Kind::Wheel;
        if (event.mouseWheelScroll.wheel == sf::Mouse::HorizontalWheel)
            input.wheelX = event.mouseWheelScroll.delta;
        else
            input.wheelY = event.mouseWheelScroll.delta;
        break;
    case sf::Event::TextEntered:
        // Control characters arrive as key presses too; ImGui handles those as keys.
        if (event.text.unicode < 32 || event.text.unicode == 127)
            return;
        input.kind = QueuedInput::Kind::Text;
        input.character = event.text.unicode;
        break;
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
        if (!keyValid(event.key.code))
            return;
        input.kind = QueuedInput::Kind::Key;
        input.index = event.key.code;
        input.down = event.type == sf::Event::KeyPressed;
        input.control = event.key.control;
        input.shift = event.key.shift;
        input.alt = event.key.alt;
        input.system = event.key.system;
        break;
    case sf::Event::LostFocus:
    {
        // The releases will go to another window; nothing may stay stuck down.
        auto& waiting = state->mQueue;
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [](const QueuedInput& queued) {
                                         return queued.kind == QueuedInput::Kind::Key ||
                                                queued.kind == QueuedInput::Kind::Button;
                                     }),
                      waiting.end());
        state->mKeyDown.fill(false);
        state->mMouseDown.fill(false);
        ImGui::GetIO().AddFocusEvent(false);
        return;
    }
    case sf::Event::GainedFocus:
        ImGui::GetIO().AddFocusEvent(true);
        return;
    default:
        return;
    }
    queue(*state, input);
}

void update(sf::RenderWindow& window, sf::Time dt)
{
    Backend* state = backend();
    if (state == nullptr)
        return;
    ImGuiIO& io = ImGui::GetIO();
    if (ImGui::GetCurrentContext()->WithinFrameScope)
        ImGui::EndFrame();

    if (state->mWindow != &window)
        state->mCursorTouched = false; // the new window has not seen any cursor of ours
    state->mWindow = &window;
    const sf::Vector2u size = window.getSize();
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    io.DisplayFramebufferScale = ImVec2(1.f, 1.f);
    const float seconds = dt.asSeconds();
    io.DeltaTime = seconds > 0.f ? seconds : scMinDeltaTime;
    if (!io.Fonts->IsBuilt() || io.Fonts->TexID == nullptr)
        updateFontTexture();

    const bool movedByEvents = drainQueue(*state, io);
    updateMouse(*state, io, window, movedByEvents);
    updateKeyboard(*state, io);
    updateCursor(*state, io, window);

    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();
}

void render(sf::RenderTarget& target)
{
    if (backend() == nullptr)
        return;
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    if (context.FrameCount > 0 && context.FrameCountRendered != context.FrameCount)
        ImGui::Render();
    ImDrawData* drawData = ImGui::GetDrawData();
    const sf::Vector2u size = target.getSize();
    if (drawData == nullptr || drawData->CmdListsCount == 0 || drawData->DisplaySize.x <= 0.f ||
        drawData->DisplaySize.y <= 0.f || size.x == 0 || size.y == 0)
        return;
    if (!target.setActive(true))
        return;

    drawData->FramebufferScale = ImVec2(framebufferScale(drawData->DisplaySize.x, size.x),
                                        framebufferScale(drawData->DisplaySize.y, size.y));
    // pushGLStates also resets the texture matrix SFML leaves scaled for its last texture,
    // which would otherwise distort ImGui's normalised coordinates.
    target.pushGLStates();
    ImGui_ImplOpenGL2_RenderDrawData(drawData);
    target.popGLStates();
    // popGLStates restores GL but not SFML's cache of it (bound texture, blend mode, view
    // applied), which pushGLStates had reset; resetting again brings both back in line.
    target.resetGLStates();
}

void shutdown()
{
    Backend* state = backend();
    if (state == nullptr)
        return;
    ImGuiIO& io = ImGui::GetIO();
    {
        GlScope gl(state->mWindow);
        ImGui_ImplOpenGL2_Shutdown();
    }
    // The window keeps the last cursor it was given; show it again in case ImGui hid it.
    if (state->mCursorHidden && state->mWindow->isOpen())
        state->mWindow->setMouseCursorVisible(true);
    io.BackendPlatformUserData = nullptr;
    io.BackendPlatformName = nullptr;
    io.ClipboardUserData = nullptr;
    std::unique_ptr<Backend> owned(state);
    ImGui::DestroyContext();
}

void updateFontTexture()
{
    Backend* state = backend();
    if (state == nullptr)
        return;
    GlScope gl(state->mWindow);
    ImGui_ImplOpenGL2_DestroyFontsTexture();
    ImGui_ImplOpenGL2_CreateFontsTexture();
}

bool imageButton(const sf::Texture& texture, int framePadding, const sf::Color& bgColor,
                 const sf::Color& tintColor)
{
    if (backend() == nullptr)
        return false;
    const sf::Vector2u size = texture.getSize();
    const auto textureId =
        reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.getNativeHandle()));
    ImGui::PushID(&texture);
    const bool pressed = ImGui::ImageButton(
        textureId, ImVec2(static_cast<float>(size.x), static_cast<float>(size.y)), ImVec2(0.f, 0.f),
        ImVec2(1.f, 1.f), framePadding, toImVec4(bgColor), toImVec4(tintColor));
    ImGui::PopID();
    return pressed;
}
} // namespace quelvo::imguiSfml
