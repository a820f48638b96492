/*
 * Runs the ImGui binding against a real SFML window and checks what it draws, pixel by pixel, and
 * how it passes on input. The fixture opens the window, starts the binding and gives the context
 * fixed colours. Input tests push made-up events, run UI steps and read ImGui's state, while
 * drawing tests clear the window, call binding::render and capture the back buffer. Events may be
 * spread over several frames, so input tests run extra frames before they check. A display is
 * needed, and the real pointer and clipboard are used.
 */
#include "framework/ImGuiSfml.hpp"
#include "support/Events.hpp"
#include "support/Settings.hpp"

#include <SFML/Graphics.hpp>
#include <SFML/Window/Clipboard.hpp>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace sf
{
// Readable colours in failure messages; internal so other test files may have their own.
static void PrintTo(const Color& color, std::ostream* os)
{
    *os << "rgba(" << int(color.r) << ", " << int(color.g) << ", " << int(color.b) << ", "
        << int(color.a) << ")";
}
} // namespace sf

namespace
{
namespace binding = quelvo::imguiSfml;

using quelvo::test::scStep;
// No two of these colours are equal, so a pixel tells which layer it came from.
const sf::Color scClear(10, 20, 30);
const sf::Color scWindowBg(40, 40, 40);
const sf::Color scButton(200, 40, 120);
const sf::Color scButtonHovered(40, 200, 120);
const sf::Color scButtonActive(40, 120, 200);

/// The panel every test builds its widgets in: first item at (108, 108) with the default
/// 8 pixel window padding.
const ImVec2 scPanelPos(100.f, 100.f);
const ImVec2 scPanelSize(300.f, 120.f);

// ImGui keeps style colours as floats from 0 to 1. Dividing by 255 survives its rounding back to
// bytes, so 200 is drawn as 200 again.
ImVec4 toImGui(const sf::Color& color)
{
    return ImVec4(color.r / 255.f, color.g / 255.f, color.b / 255.f, color.a / 255.f);
}

// Fixed position, size and flags keep the widget coordinates predictable. The caller must finish
// the panel with ImGui::End.
void beginPanel(ImVec2 pos = scPanelPos, ImVec2 size = scPanelSize)
{
    ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::Begin("panel", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoMove);
}

using quelvo::test::key;
using quelvo::test::mouseButton;
using quelvo::test::mouseMoved;
using quelvo::test::plain;
using quelvo::test::text;
using quelvo::test::wheel;

/// One batch of events delivered between two frames.
using Step = std::vector<sf::Event>;

// Text events alone, without key presses, are enough for characters to reach a field. All of them
// arrive before the same frame.
Step typed(const std::u32string& characters)
{
    Step step;
    for (const char32_t c : characters)
        step.push_back(text(c));
    return step;
}

// Both events arrive before one frame, so the press is noticed only because the release is held
// back for a later one.
Step tap(sf::Keyboard::Key code)
{
    return {key(sf::Event::KeyPressed, code), key(sf::Event::KeyReleased, code)};
}

/// Ctrl+letter as X11 delivers it: the modifier's own press carries no control flag, the
/// letter comes with a control character as text.
Step ctrlTap(sf::Keyboard::Key code)
{
    // The text is the letter's place in the alphabet: A gives 1, C gives 3, V gives 22. These are
    // control characters, so they must not be typed into a field.
    return {key(sf::Event::KeyPressed, sf::Keyboard::LControl),
            key(sf::Event::KeyPressed, code, true),
            text(static_cast<sf::Uint32>(code - sf::Keyboard::A + 1)),
            key(sf::Event::KeyReleased, code, true),
            key(sf::Event::KeyReleased, sf::Keyboard::LControl, true)};
}

// Each test gets its own window and ImGui context. Coordinates in the tests are pixels of the 1280
// by 720 window, counted from its top left corner.
class ImGuiSfmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWindow.create(sf::VideoMode(1280, 720), "ImGuiSfmlTest", sf::Style::Titlebar);
        ASSERT_TRUE(mWindow.isOpen());
        // Keep the real pointer off every widget; tests that need it move it themselves.
        sf::Mouse::setPosition(sf::Vector2i(1279, 719), mWindow);
        // Creates the ImGui context that setUpContext then changes, so the two calls cannot be
        // swapped.
        binding::init(mWindow);
        setUpContext();
    }

    void TearDown() override
    {
        // A test may have shut the binding down itself.
        if (ImGui::GetCurrentContext() != nullptr)
            binding::shutdown();
        // Closed last, so the binding is shut down while the window it was given is still open.
        mWindow.close();
    }

    /// Nothing may be written into the working directory, and widget colours are opaque
    /// and distinct so pixels can be compared exactly.
    static void setUpContext()
    {
        // A null name turns ImGui's settings file off. This and the style belong to the context,
        // so they must be set again after another init.
        ImGui::GetIO().IniFilename = nullptr;
        ImGuiStyle& style = ImGui::GetStyle();
        style.WindowBorderSize = 0.f;
        style.Colors[ImGuiCol_WindowBg] = toImGui(scWindowBg);
        style.Colors[ImGuiCol_Button] = toImGui(scButton);
        style.Colors[ImGuiCol_ButtonHovered] = toImGui(scButtonHovered);
        style.Colors[ImGuiCol_ButtonActive] = toImGui(scButtonActive);
    }

    /// One UI step as the program runs it: new frame, widgets, end of frame.
    void frame(const std::function<void()>& ui)
    {
        // Starts the ImGui frame, so widgets can be submitted only after it. EndFrame, unlike
        // Render, makes no draw data; binding::render sees to that later if a test draws.
        binding::update(scStep);
        ui();
        ImGui::EndFrame();
    }

    void feed(const Step& step)
    {
        // Hands the events over without running a frame; their effect shows in the frames that
        // follow.
        for (const sf::Event& event : step)
            binding::processEvent(event);
    }

    /// Puts the pointer over (x, y) both for real and through the event ImGui would see.
    void pointAt(int x, int y)
    {
        // A pointer position can come from the window as well as from events, so both have to
        // agree, or a later frame could place the pointer elsewhere.
        sf::Mouse::setPosition(sf::Vector2i(x, y), mWindow);
        binding::processEvent(mouseMoved(x, y));
    }

    /// The window's back buffer as drawn so far, read before display() swaps it away.
    sf::Image capture()
    {
        // The texture must be as large as the window, because update copies the whole window into
        // it.
        sf::Texture texture;
        EXPECT_TRUE(texture.create(mWindow.getSize().x, mWindow.getSize().y));
        texture.update(mWindow);
        return save(texture.copyToImage());
    }

    /// Keeps a copy of what a test saw when IMGUI_SFML_CAPTURE_DIR names a folder.
    static sf::Image save(sf::Image image)
    {
        // The image is returned unchanged, so capture can pass every picture through here. With
        // the variable unset nothing is written. A test that captures several times overwrites its
        // own file and keeps the last picture.
        if (const char* dir = std::getenv("IMGUI_SFML_CAPTURE_DIR"))
        {
            const ::testing::TestInfo* info =
                ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(info->test_suite_name()) + "." + info->name();
            // Parameterised tests have slashes in their names, which would otherwise be read as
            // folders.
            for (char& c : name)
                if (c == '/')
                    c = '_';
            image.saveToFile((std::filesystem::path(dir) / (name + ".png")).string());
        }
        return image;
    }

    sf::RenderWindow mWindow;
};

// getPixel does not check its coordinates, so the bounds are asserted first. A failed assertion
// leaves this helper but not the calling test, which goes on to its next pixel.
void expectPixel(const sf::Image& image, float x, float y, const sf::Color& expected,
                 const char* what)
{
    SCOPED_TRACE(std::string(what) + " at " + std::to_string(int(x)) + "," +
                 std::to_string(int(y)));
    ASSERT_LT(unsigned(x), image.getSize().x);
    ASSERT_LT(unsigned(y), image.getSize().y);
    EXPECT_EQ(image.getPixel(unsigned(x), unsigned(y)), expected);
}

// --- Drawing -------------------------------------------------------------------------------

TEST_F(ImGuiSfmlTest, ButtonShowsStyleColourAndWidgetsAreClippedToTheirWindow)
{
    binding::update(scStep);
    beginPanel();
    ImGui::Button("##inside", ImVec2(120.f, 40.f)); // (108,108)-(228,148)
    // Reaches far past the panel's right and bottom edges (400 and 220).
    ImGui::Button("##overflowing", ImVec2(600.f, 200.f)); // from (108,152)
    ImGui::End();
    mWindow.clear(scClear);
    binding::render();
    const sf::Image image = capture();

    // Without clipping, the second button would reach from (108, 152) to (708, 352). The points
    // (500, 190), (350, 260) and (600, 330) lie inside that area but beyond the panel's edges, so
    // they must keep the clear colour.
    expectPixel(image, 168, 128, scButton, "inside button");
    expectPixel(image, 104, 128, scWindowBg, "panel padding left of the button");
    expectPixel(image, 300, 128, scWindowBg, "panel right of the button");
    expectPixel(image, 60, 60, scClear, "outside the panel");
    expectPixel(image, 350, 190, scButton, "overflowing button inside the panel");
    expectPixel(image, 500, 190, scClear, "overflowing button right of the panel");
    expectPixel(image, 350, 260, scClear, "overflowing button below the panel");
    expectPixel(image, 600, 330, scClear, "overflowing button's far corner");
}

TEST_F(ImGuiSfmlTest, SfmlTextureInTheUiShowsItsPixelsUpright)
{
    // Top half green, bottom half yellow, so a flipped image shows.
    sf::Image pixels;
    pixels.create(64, 32, sf::Color(30, 200, 90));
    for (unsigned int y = 16; y < 32; ++y)
        for (unsigned int x = 0; x < 64; ++x)
            pixels.setPixel(x, y, sf::Color(230, 210, 20));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(pixels));
    // SFML leaves its texture matrix scaled to the last texture it drew in pixels.
    sf::Image small;
    small.create(4, 4, sf::Color::Black);
    sf::Texture other;
    ASSERT_TRUE(other.loadFromImage(small));

    binding::update(scStep);
    beginPanel();
    // The texture id is the OpenGL handle of the SFML texture. ImGui passes it on without looking
    // at it, so the texture has to live until render has run.
    ImGui::Image(
        reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.getNativeHandle())),
        ImVec2(64.f, 32.f)); // (108,108)-(172,140)
    ImGui::End();
    mWindow.clear(scClear);
    // Leaves the texture matrix at the scale of a 4 pixel texture, 1/4. If that still applied to
    // the UI, the image would be sampled from the first quarter of its width and height, and its
    // lower half would come out green.
    mWindow.draw(sf::Sprite(other));
    binding::render();
    const sf::Image image = capture();

    // The image is 32 pixels high and starts at y 108, so its halves meet at y 124: 116 lies in
    // the upper one and 132 in the lower.
    expectPixel(image, 140, 116, sf::Color(30, 200, 90), "image top half");
    expectPixel(image, 140, 132, sf::Color(230, 210, 20), "image bottom half");
    expectPixel(image, 170, 138, sf::Color(230, 210, 20), "image's far corner");
    expectPixel(image, 180, 124, scWindowBg, "right of the image");
    expectPixel(image, 140, 146, scWindowBg, "below the image");
}

TEST_F(ImGuiSfmlTest, SfmlDrawingBeforeAndAfterTheUiIsUnharmed)
{
    // Everything SFML caches is in a non-default state when the UI is drawn: a view that
    // shifts the world by (100, 50), a bound texture with its texture matrix, additive blending.
    mWindow.setView(sf::View(sf::FloatRect(-100.f, -50.f, 1280.f, 720.f)));
    sf::Image solid;
    solid.create(40, 40, sf::Color(0, 150, 0));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(solid));

    // Called before and after the UI with no reset of SFML's states in between, so the second
    // round shows whether render put back what SFML believes is set.
    const auto drawShapes = [&](float top)
    {
        sf::RectangleShape rect(sf::Vector2f(60.f, 60.f));
        rect.setPosition(0.f, top);
        rect.setFillColor(sf::Color(100, 0, 0));
        mWindow.draw(rect);
        sf::Sprite sprite(texture);
        sprite.setPosition(200.f, top);
        mWindow.draw(sprite, sf::BlendAdd);
    };
    // Per channel this is 10 + 0, 20 + 150 and 30 + 0.
    const sf::Color added(10, 170, 30); // the green sprite added onto the clear colour

    binding::update(scStep);
    // Far from the shapes, so neither hides the other. SFML's shifted view must not move the
    // panel, which the button check at (750, 428) confirms.
    beginPanel(ImVec2(700.f, 400.f), ImVec2(200.f, 100.f));
    ImGui::Button("##button", ImVec2(100.f, 40.f)); // (708,408)-(808,448)
    ImGui::End();

    mWindow.clear(scClear);
    drawShapes(0.f); // screen (100,50) and (300,50)
    binding::render();
    drawShapes(200.f); // screen (100,250) and (300,250)
    const sf::Image image = capture();

    expectPixel(image, 130, 80, sf::Color(100, 0, 0), "rectangle before");
    expectPixel(image, 320, 70, added, "sprite before");
    expectPixel(image, 99, 80, scClear, "left of the rectangle before");
    // The second rectangle covers (100, 250) up to but not including (160, 310), so (159, 309) is
    // its last pixel, while x 99 and y 311 lie outside.
    expectPixel(image, 130, 250, sf::Color(100, 0, 0), "rectangle after, top left corner");
    expectPixel(image, 159, 309, sf::Color(100, 0, 0), "rectangle after, bottom right corner");
    expectPixel(image, 99, 280, scClear, "left of the rectangle after");
    expectPixel(image, 130, 311, scClear, "below the rectangle after");
    expectPixel(image, 320, 270, added, "sprite after");
    expectPixel(image, 750, 428, scButton, "UI button");
}

TEST_F(ImGuiSfmlTest, RenderDrawsTheLatestEndedFrameOnlyOnce)
{
    const auto button = []
    {
        beginPanel();
        ImGui::Button("##button", ImVec2(120.f, 40.f));
        ImGui::End();
    };
    const auto draw = [&]
    {
        mWindow.clear(scClear);
        binding::render();
        return capture();
    };

    int renders = 0;
    // ImGui calls this hook at the start of each ImGui::Render, so the counter tells a real render
    // from drawing the old data again.
    ImGuiContextHook countRenders;
    countRenders.Type = ImGuiContextHookType_RenderPre;
    countRenders.UserData = &renders;
    countRenders.Callback = [](ImGuiContext*, ImGuiContextHook* hook)
    { ++*static_cast<int*>(hook->UserData); };
    ImGui::AddContextHook(ImGui::GetCurrentContext(), &countRenders);

    expectPixel(draw(), 168, 128, scClear, "before any frame");
    // With no ended frame there is nothing to render, so ImGui must not be asked to.
    EXPECT_EQ(renders, 0);

    frame(button); // ended with ImGui::EndFrame, as the program does
    expectPixel(draw(), 168, 128, scButton, "ended frame");
    // The window was cleared in between, so the picture has to be drawn again, but from the
    // existing draw data: the count stays at 1.
    expectPixel(draw(), 168, 128, scButton, "same frame drawn again");
    EXPECT_EQ(renders, 1);

    binding::update(scStep); // left open: render ends it
    beginPanel();
    ImGui::End();
    const sf::Image empty = draw();
    // The panel is there and the button is not, so the data of the older frame has been replaced.
    expectPixel(empty, 168, 128, scWindowBg, "newer frame without the button");
    EXPECT_EQ(renders, 2);
}

TEST_F(ImGuiSfmlTest, FontAddedAfterInitWithoutDefaultFontDrawsText)
{
    // The program's order: no built-in font, its own font, the texture, then a bare NewFrame.
    binding::shutdown();
    // The second argument leaves out the built-in font, so the atlas is empty until the test fills
    // it. The shutdown before it discards the context made by SetUp.
    binding::init(mWindow, false);
    setUpContext();
    ImGuiIO& io = ImGui::GetIO();
    ASSERT_EQ(io.Fonts->Fonts.Size, 0);
    ImFontConfig config;
    config.SizePixels = 26.f;
    io.Fonts->AddFontDefault(&config);
    // Has to follow the adding of the font and come before NewFrame, since ImGui needs a built
    // atlas when a frame starts.
    binding::updateFontTexture();
    ASSERT_NE(io.Fonts->TexID, nullptr);

    // Called directly instead of through binding::update, so the display size and the font must
    // already be in place.
    ImGui::NewFrame();
    beginPanel();
    ImGui::TextUnformatted("MMMMMMMM");
    ImGui::End();
    ImGui::EndFrame();
    mWindow.clear(scClear);
    binding::render();
    const sf::Image image = capture();

    // Glyphs paint in the text colour, the font atlas shows nowhere else.
    int textPixels = 0;
    // The searched area surrounds the line of text, which starts at (108, 108) and is 26 pixels
    // high. The count is held against a lower limit, because the exact number of white pixels
    // depends on the glyphs.
    for (unsigned int y = 104; y < 140; ++y)
        for (unsigned int x = 104; x < 300; ++x)
            textPixels += image.getPixel(x, y) == sf::Color::White;
    EXPECT_GT(textPixels, 200);
    expectPixel(image, 350, 200, scWindowBg, "panel below the text");
}

// --- Input ---------------------------------------------------------------------------------

struct ClickCase
{
    const char* name;
    sf::Mouse::Button button;
    sf::Vector2i at;
    // When true, no frame runs between press and release, so the click would vanish if both were
    // applied at once.
    bool releaseInSameFrame;
    bool clicks;
};

class ImGuiSfmlClickTest : public ImGuiSfmlTest, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(ImGuiSfmlClickTest, PressAndReleaseClickTheButtonUnderThePointer)
{
    const ClickCase& c = GetParam();
    // ImGui numbers the buttons left 0, right 1 and middle 2.
    const int index = c.button == sf::Mouse::Left ? 0 : c.button == sf::Mouse::Right ? 1 : 2;
    bool clicked = false;
    const auto ui = [&]
    {
        beginPanel();
        const bool pressed = ImGui::Button("##button", ImVec2(120.f, 40.f));
        // ImGui::Button reacts to the left button by default, so the others are checked through
        // the item. The result is accumulated, because a click is reported for a single frame.
        clicked = clicked || (index == 0 ? pressed : ImGui::IsItemClicked(index));
        ImGui::End();
    };

    frame(ui); // the button must exist before it can be hovered
    pointAt(c.at.x, c.at.y);
    frame(ui);
    binding::processEvent(mouseButton(sf::Event::MouseButtonPressed, c.button, c.at.x, c.at.y));
    if (!c.releaseInSameFrame)
        frame(ui);
    binding::processEvent(mouseButton(sf::Event::MouseButtonReleased, c.button, c.at.x, c.at.y));
    // A press and release given together need at least two frames; the extra one lets the state
    // settle.
    for (int i = 0; i < 3; ++i)
        frame(ui);

    EXPECT_EQ(clicked, c.clicks);
    EXPECT_FALSE(ImGui::IsMouseDown(index)) << "button left held";
}

// The button spans x 108 to 228, so 168 is its middle, while 260 is inside the panel but beside
// the button.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ImGuiSfmlClickTest,
    ::testing::Values(ClickCase{"LeftOverTwoFrames", sf::Mouse::Left, {168, 128}, false, true},
                      ClickCase{"LeftWithinOneFrame", sf::Mouse::Left, {168, 128}, true, true},
                      ClickCase{"RightWithinOneFrame", sf::Mouse::Right, {168, 128}, true, true},
                      ClickCase{"MiddleWithinOneFrame", sf::Mouse::Middle, {168, 128}, true, true},
                      ClickCase{"LeftBesideTheButton", sf::Mouse::Left, {260, 128}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextCase
{
    const char* name;
    // Each step is fed as a whole and followed by one frame.
    std::vector<Step> steps;
    const char* expected;
};

class ImGuiSfmlTextTest : public ImGuiSfmlTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(ImGuiSfmlTextTest, KeyboardEditsTheFocusedField)
{
    char buffer[64] = "";
    bool focus = true;
    const auto ui = [&]
    {
        beginPanel();
        // Applies to the next widget and takes effect in a following frame, hence the two frames
        // before typing. It is asked for once, so that later frames do not disturb the editing.
        if (focus)
            ImGui::SetKeyboardFocusHere();
        focus = false;
        ImGui::InputText("##field", buffer, sizeof(buffer));
        ImGui::End();
    };
    frame(ui);
    frame(ui);
    for (const Step& step : GetParam().steps)
    {
        feed(step);
        frame(ui);
    }
    // Events that would change a key twice in one frame wait for the next ones.
    for (int i = 0; i < 6; ++i)
        frame(ui);

    EXPECT_STREQ(buffer, GetParam().expected);
}

// UndoRedo goes from "a" to empty, back to "a" and to empty again; cutting "ab" and pasting it
// twice gives "abab". The accented letter is one text event but two bytes in the buffer, as ImGui
// stores UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Editing, ImGuiSfmlTextTest,
    ::testing::Values(
        TextCase{"Typing", {typed(U"h\u00e9llo")}, "h\xc3\xa9llo"},
        TextCase{"ControlCharactersSkipped", {typed(U"a\b\x7f\tb")}, "ab"},
        TextCase{"Backspace", {typed(U"abc"), tap(sf::Keyboard::Backspace)}, "ab"},
        TextCase{"CtrlASelectsAll", {typed(U"abc"), ctrlTap(sf::Keyboard::A), typed(U"x")}, "x"},
        TextCase{"HomeThenType", {typed(U"bc"), tap(sf::Keyboard::Home), typed(U"a")}, "abc"},
        TextCase{"HomeEnd",
                 {typed(U"bc"), tap(sf::Keyboard::Home), tap(sf::Keyboard::End), typed(U"d")},
                 "bcd"},
        TextCase{"LeftAndDelete",
                 {typed(U"abc"), tap(sf::Keyboard::Left), tap(sf::Keyboard::Left),
                  tap(sf::Keyboard::Delete)},
                 "ac"},
        TextCase{"UndoRedo",
                 {typed(U"a"), ctrlTap(sf::Keyboard::Z), ctrlTap(sf::Keyboard::Y),
                  ctrlTap(sf::Keyboard::Z)},
                 ""},
        TextCase{"CutThenPasteTwice",
                 {typed(U"ab"), ctrlTap(sf::Keyboard::A), ctrlTap(sf::Keyboard::X),
                  ctrlTap(sf::Keyboard::V), ctrlTap(sf::Keyboard::V)},
                 "abab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImGuiSfmlTest, CopyAndPasteGoThroughTheSystemClipboard)
{
    char source[32] = "copied";
    char target[32] = "";
    int focus = 0; // 1: source, 2: target
    const auto ui = [&]
    {
        beginPanel();
        if (focus == 1)
            ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##source", source, sizeof(source));
        if (focus == 2)
            ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##target", target, sizeof(target));
        ImGui::End();
        // A request lasts for one frame; if it stayed set, the field would ask for the focus again
        // in each one.
        focus = 0;
    };

    const auto settle = [&]
    {
        // Two Ctrl taps fed together need four frames, since LControl goes down, up, down and up
        // again and can change once per frame.
        for (int i = 0; i < 4; ++i)
            frame(ui);
    };
    focus = 1;
    settle();
    feed(ctrlTap(sf::Keyboard::A));
    feed(ctrlTap(sf::Keyboard::C));
    settle();
    // Read through SFML, so a copy that stayed in a buffer of ImGui's own would fail here.
    EXPECT_EQ(sf::Clipboard::getString().toAnsiString(), "copied");

    const std::string pasted = "pasted \xc3\xa9";
    // Set from outside ImGui. The accented letter takes two bytes in UTF-8, so the conversion on
    // the way into the field is tested as well.
    sf::Clipboard::setString(sf::String::fromUtf8(pasted.begin(), pasted.end()));
    focus = 2;
    settle();
    feed(ctrlTap(sf::Keyboard::V));
    settle();
    EXPECT_EQ(target, pasted);
}

struct WheelCase
{
    const char* name;
    sf::Mouse::Wheel wheel;
    bool scrollsX;
    bool scrollsY;
};

class ImGuiSfmlWheelTest : public ImGuiSfmlTest, public ::testing::WithParamInterface<WheelCase>
{
};

TEST_P(ImGuiSfmlWheelTest, WheelScrollsTheHoveredWindowAlongItsAxis)
{
    // Both axes can scroll, so a wheel moving the wrong one shows.
    ImVec2 scroll;
    const auto build = [&]
    {
        ImGui::SetNextWindowPos(scPanelPos, ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(300.f, 300.f), ImGuiCond_Always);
        // NoDecoration is not used here, as it would also take away scrolling by the scrollbars'
        // flag; sideways scrolling has to be allowed by a flag of its own.
        ImGui::Begin("panel", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::Dummy(ImVec2(2000.f, 2000.f));
        // Has to be read between Begin and End, while the panel is the current window.
        scroll = ImVec2(ImGui::GetScrollX(), ImGui::GetScrollY());
        ImGui::End();
    };

    frame(build);
    pointAt(250, 250);
    frame(build);
    // Down/right in SFML's convention.
    binding::processEvent(wheel(GetParam().wheel, -2.f, 250, 250));
    frame(build);
    frame(build);

    // Both axes are compared with what is expected, so one that moves without being asked fails
    // too.
    EXPECT_EQ(scroll.x > 0.f, GetParam().scrollsX);
    EXPECT_EQ(scroll.y > 0.f, GetParam().scrollsY);
}

INSTANTIATE_TEST_SUITE_P(
    Wheels, ImGuiSfmlWheelTest,
    ::testing::Values(WheelCase{"Vertical", sf::Mouse::VerticalWheel, false, true},
                      WheelCase{"Horizontal", sf::Mouse::HorizontalWheel, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImGuiSfmlTest, LosingFocusReleasesHeldButtonsAndKeys)
{
    const auto empty = [] {};
    frame(empty);
    feed({mouseButton(sf::Event::MouseButtonPressed, sf::Mouse::Left, 200, 200),
          key(sf::Event::KeyPressed, sf::Keyboard::Backspace)});
    frame(empty);
    frame(empty);
    // Asserted first, because the checks after the loss of focus would pass trivially if nothing
    // had been held.
    ASSERT_TRUE(ImGui::IsMouseDown(ImGuiMouseButton_Left));
    // The key is asked for by its SFML code, which serves as the index of ImGui's key states here.
    ASSERT_TRUE(ImGui::IsKeyDown(sf::Keyboard::Backspace));

    feed({plain(sf::Event::LostFocus)});
    frame(empty);
    frame(empty);
    EXPECT_FALSE(ImGui::IsMouseDown(ImGuiMouseButton_Left));
    EXPECT_FALSE(ImGui::IsKeyDown(sf::Keyboard::Backspace));
}

TEST_F(ImGuiSfmlTest, ModifiersFollowTheirKeys)
{
    bool ctrl = false;
    bool shift = false;
    const auto read = [&]
    {
        ctrl = ImGui::GetIO().KeyCtrl;
        shift = ImGui::GetIO().KeyShift;
    };
    // One right and one left key, so both sides are tried. Neither press carries a control flag,
    // so the state must come from the keys themselves.
    feed({key(sf::Event::KeyPressed, sf::Keyboard::RControl),
          key(sf::Event::KeyPressed, sf::Keyboard::LShift)});
    frame(read);
    frame(read);
    EXPECT_TRUE(ctrl);
    EXPECT_TRUE(shift);

    // X11 reports the modifier as still down in its own release event.
    feed({key(sf::Event::KeyReleased, sf::Keyboard::RControl, true)});
    // read overwrites its variables in each frame, so what counts is the state in the second one,
    // when a flag carried by the release event must have no more effect.
    frame(read);
    frame(read);
    EXPECT_FALSE(ctrl);
    EXPECT_TRUE(shift);
}

TEST_F(ImGuiSfmlTest, TimeStepIsTakenAsGivenAndNeverZero)
{
    const float steps[] = {0.25f, 0.f, -1.f};
    for (const float seconds : steps)
    {
        binding::update(sf::seconds(seconds));
        const float dt = ImGui::GetIO().DeltaTime;
        ImGui::EndFrame();
        // 0.25 seconds is a whole number of microseconds and exact as a float, so it can be
        // compared without a tolerance. For 0 and -1 the binding must put in some positive value.
        if (seconds > 0.f)
            EXPECT_EQ(dt, seconds);
        else
            EXPECT_GT(dt, 0.f) << "for " << seconds;
    }
    // A frame left open by a caller is ended rather than tripping ImGui's checks.
    binding::update(scStep);
    // Starts while the frame above is still open, which leaves just this second frame for the
    // EndFrame below.
    binding::update(scStep);
    ImGui::EndFrame();
}

TEST_F(ImGuiSfmlTest, ShutdownWritesTheIniFile)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("imgui-sfml-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ini = (dir / "layout.ini").string();
    // ImGui keeps the pointer and not a copy, so ini must live until shutdown. This also replaces
    // the null name set by the fixture.
    ImGui::GetIO().IniFilename = ini.c_str();
    frame(
        []
        {
            ImGui::SetNextWindowPos(ImVec2(321.f, 123.f), ImGuiCond_Always);
            ImGui::Begin("remembered");
            ImGui::End();
        });

    // The file is written during this call, so it can be read only afterwards. TearDown then finds
    // no context and does not shut down a second time.
    binding::shutdown();
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);

    std::ifstream file(ini);
    const std::string content((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("[Window][remembered]"), std::string::npos) << content;
    // The position shows that the window's actual state was saved and not just its name.
    EXPECT_NE(content.find("Pos=321,123"), std::string::npos) << content;
    std::filesystem::remove_all(dir);
}
} // namespace
