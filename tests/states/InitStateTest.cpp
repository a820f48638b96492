/*
 * Drives InitState, the screen that shows the logos, in fixed steps and checks its phases, the
 * pixels it draws, the settings it leaves and its hand-over. A test calls open() first, because
 * the context, the window and the stack do not exist before it. It then either builds a state
 * itself and advances it with run(), or pushes one by name so that the stack runs it.
 */
#include "states/InitState.hpp"
#include "framework/Context.hpp"
#include "framework/StateStack.hpp"
#include "support/Settings.hpp"
#include "support/TestSupport.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <filesystem>

using nlohmann::json;
using quelvo::Context;
using quelvo::InitState;
using quelvo::StateStack;
using quelvo::test::ScopedChdir;
using quelvo::test::TempDir;

namespace
{

using quelvo::test::scStep;

class InitStateTest : public testing::Test
{
protected:
    InitStateTest() : chdir(dir.path())
    {
        for (const char* folder : {"fonts", "textures", "audio", "data"})
        {
            std::filesystem::copy(std::string(MURVANE_ASSETS) + "/" + folder, dir.file(folder),
                                  std::filesystem::copy_options::recursive);
        }
        // The folder stays empty until open() is given a text, so a test without one begins with
        // no stored settings.
        std::filesystem::create_directories(dir.file("json"));
    }

    void open(const std::string& configText = "")
    {
        if (!configText.empty())
            dir.write("json/config.json", configText);
        context = std::make_unique<Context>(dir.file("json/config.json"));
        context->window.create(sf::VideoMode(1280, 720), "Murvane", sf::Style::Titlebar);
        stack = std::make_unique<StateStack>(*context);
    }

    // Runs `count` updates and returns the phase after them.
    int run(InitState& state, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            context->preUpdate(scStep);
            state.update(scStep);
            context->postUpdate(scStep);
        }
        return state.getPhase();
    }

    sf::Image frame(InitState& state)
    {
        context->window.clear();
        state.draw();
        sf::Texture capture;
        capture.create(1280, 720);
        // The copy has to come before display(), since the content of the back buffer is not
        // defined after the swap.
        capture.update(context->window);
        context->window.display();
        return capture.copyToImage();
    }

    // Declaration order matters: chdir is built from dir, and destruction runs backwards, so the
    // stack goes before the context it was built on and the folder goes last.
    TempDir dir;
    ScopedChdir chdir;
    std::unique_ptr<Context> context;
    std::unique_ptr<StateStack> stack;
};

// Samples one row and column in seven, so something narrower can slip between the samples. Alpha
// is ignored.
bool isBlack(const sf::Image& image)
{
    for (unsigned int y = 0; y < image.getSize().y; y += 7)
        for (unsigned int x = 0; x < image.getSize().x; x += 7)
        {
            const sf::Color c = image.getPixel(x, y);
            if (c.r || c.g || c.b)
                return false;
        }
    return true;
}

} // namespace

TEST_F(InitStateTest, DefaultsEveryKeyInOrderAndAttachesTheUi)
{
    open();
    {
        InitState state(*stack, *context);
        EXPECT_NE(ImGui::GetCurrentContext(), nullptr);
        EXPECT_EQ(state.getPhase(), 0);
        context->postUpdate(scStep);
    }
    const json expected = json::parse(R"({
        "background": {"b": 196, "g": 200, "r": 128}, "filePath": "textures/examples",
        "filterText": "", "frameSpeed": 6, "selectedFile": 0, "selectedPose": 7,
        "selectedStyle": 0, "skipLogos": false, "zoomLevel": 4, "selectedFileName": "",
        "selectedStyleName": "", "selectedPoseName": "",
        "checkerboard": false, "flipHorizontal": false, "flipVertical": false, "pixelGrid": false, "onionSkin": false, "onionOpacity": 30, "allPoses": false, "playbackSpeed": 100,
        "boxes": false, "alignToPivot": false, "exportScale": 1})");
    EXPECT_EQ(context->config.getJson(), expected);
}

TEST_F(InitStateTest, PhasesEndAtTheirStepCounts)
{
    open();
    InitState state(*stack, *context);
    context->postUpdate(scStep);

    EXPECT_TRUE(isBlack(frame(state)));
    EXPECT_EQ(run(state, 60), 0) << "60 steps are 999,960 microseconds";
    EXPECT_EQ(run(state, 1), 1);

    const sf::Image studio = frame(state);
    EXPECT_FALSE(isBlack(studio));
    const sf::Color centre = studio.getPixel(640, 360);
    EXPECT_TRUE(centre.r || centre.g || centre.b) << "the logo is centred on the window";

    // A logo lasts 121 steps: 120 make 1,999,920 microseconds, just short of two seconds, and the
    // next one passes them. The 16,626 microseconds by which phase 0 overran its second are not
    // carried over, or 120 steps would be enough.
    EXPECT_EQ(run(state, 120), 1);
    EXPECT_EQ(run(state, 1), 2);
    EXPECT_EQ(run(state, 120), 2);
    EXPECT_EQ(run(state, 1), 3);
    EXPECT_FALSE(context->config.get<bool>("/skipLogos"));
    EXPECT_TRUE(isBlack(frame(state)));

    // Reaching phase 3 leaves the setting alone; the update after it stores true.
    run(state, 1);
    EXPECT_TRUE(context->config.get<bool>("/skipLogos")) << "the hand-over records the logos";
}

TEST_F(InitStateTest, CaptionSitsUnderTheLogo)
{
    open();
    InitState state(*stack, *context);
    context->postUpdate(scStep);
    run(state, 61);
    const sf::Image image = frame(state);
    sf::Image studio;
    ASSERT_TRUE(studio.loadFromFile("textures/quelvo.png"));
    // The logo is centred on row 360, so its lower edge lies half its height below: a 200-pixel
    // logo would end at row 460, and the caption would have to start in rows 460 to 499.
    const unsigned int bottom = 360 + studio.getSize().y / 2;
    // Text pixels (the caption is white) below the logo's lower edge only.
    unsigned int firstWhiteRow = 0;
    for (unsigned int y = 0; y < 720 && !firstWhiteRow; ++y)
        for (unsigned int x = 400; x < 880; ++x)
        {
            const sf::Color c = image.getPixel(x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200 && y >= bottom)
            {
                firstWhiteRow = y;
                break;
            }
        }
    // White pixels above the edge are not recorded, so this fails just when none was found and the
    // row is still 0.
    EXPECT_GE(firstWhiteRow, bottom);
    EXPECT_LT(firstWhiteRow, bottom + 40) << "the caption's top lies at the logo's lower edge";
}

TEST_F(InitStateTest, SkippedLogosHandOverAtTheFirstUpdate)
{
    open(R"({"skipLogos": true})");
    // Without the logo files a skipped sequence must not even look for them.
    std::filesystem::remove(dir.file("textures/quelvo.png"));
    InitState state(*stack, *context);
    EXPECT_EQ(state.getPhase(), 3);
    EXPECT_NE(ImGui::GetCurrentContext(), nullptr) << "the UI is attached all the same";
    EXPECT_TRUE(isBlack(frame(state)));
}

TEST_F(InitStateTest, WrongTypeEndsConstructionWithTheLibrarysError)
{
    open(R"({"skipLogos": "yes"})");
    // The JSON library's own exceptions do not derive from std::runtime_error, so the catch also
    // shows that the error was converted on its way. rfind() from position 0 can match only at the
    // start, which makes it a prefix test.
    try
    {
        InitState state(*stack, *context);
        ADD_FAILURE() << "a wrongly typed setting must end the construction";
    }
    catch (const std::runtime_error& error)
    {
        // The library's report, with the file that holds the value.
        EXPECT_EQ(std::string(error.what())
                      .rfind(dir.file("json/config.json") + ": [json.exception.type_error.302]", 0),
                  0u)
            << error.what();
    }
    EXPECT_EQ(context->config.getJson()["skipLogos"], "yes");
}

TEST_F(InitStateTest, CloseInTheStepOfTheHandOverIsNotLost)
{
    open(R"({"skipLogos": true})");
    stack->pushState("InitState");
    stack->update(scStep);
    context->postUpdate(scStep);
    ASSERT_FALSE(stack->isEmpty());

    sf::Event closed{};
    closed.type = sf::Event::Closed;
    // The close arrives ahead of the update in which the hand-over is due, so that one update has
    // to deal with both.
    context->handleEvent(closed);
    stack->handleEvent(closed);
    context->preUpdate(scStep);
    stack->update(scStep);
    context->postUpdate(scStep);
    EXPECT_TRUE(stack->isEmpty()) << "the animator must not come up after the close";
}
