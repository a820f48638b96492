#pragma once

#include "framework/Context.hpp"
#include "framework/ImGuiWrapper.hpp"
#include "framework/StateStack.hpp"
#include "states/MenuState.hpp"
#include "support/Settings.hpp"
#include "support/TestSupport.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <physfs.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace quelvo
{

/// The screen as its tests look at it, through the parts' public functions.
/// A name given through fileName() is opened by openFile(), as the file
/// list does it.
class MenuStateInspector
{
public:
    explicit MenuStateInspector(MenuState& state) : s(state) {}

    const sf::View& view() const { return s.getCanvas().getView(); }
    int zoomLevel() const { return s.getCanvas().getZoomLevel(); }
    const std::vector<std::string>& files() const { return s.getBrowser().files(); }
    std::string& fileName()
    {
        mName = s.getFileName();
        return mName;
    }
    int currentFrame() const { return s.getAnimation().frame(); }
    void setFrame(int frame) { s.getAnimation().setFrame(frame); }
    bool paused() const { return s.getAnimation().isPaused(); }
    void pause() { s.getAnimation().pause(); }
    float frameTime() const { return s.getAnimation().frameTime(); }
    sf::IntRect textureRect() const { return s.getCanvas().getCell(); }
    sf::Vector2f origin() const { return s.getCanvas().getCellOrigin(); }
    sf::Vector2u sheetSize() const { return s.getCanvas().getSheetSize(); }
    char* filesPath() { return s.getBrowser().folderField(); }
    const float* backgroundEdit() const { return s.getPanel().getBackgroundEdit(); }
    sf::Color background() const { return s.getCanvas().getBackground(); }
    const std::string& styleName() const { return s.getAnimation().styleName(); }
    const std::string& poseName() const { return s.getAnimation().poseName(); }
    const std::vector<std::string>& poses() const { return s.getAnimation().poses(); }
    bool buildFileList() { return s.getBrowser().search(); }
    bool openFile()
    {
        const bool opened = s.openSheet(mName);
        s.getSession().finishLoading();
        return opened;
    }

private:
    MenuState& s;
    std::string mName;
};

namespace test
{

/// The colour of cell `cell` on the test sheets: distinct, opaque, far from
/// every background the tests use.
inline sf::Color cellColor(int cell)
{
    return sf::Color(static_cast<sf::Uint8>(40 + (cell * 53) % 200),
                     static_cast<sf::Uint8>(10 + (cell * 97) % 200),
                     static_cast<sf::Uint8>(250 - (cell * 31) % 200), 255);
}

/// Writes a PNG of cols x rows cells of `cell` pixels, each solid in cellColor.
inline void writeSheet(const std::string& path, int cols, int rows, unsigned int cellWidth,
                       unsigned int cellHeight)
{
    sf::Image image;
    image.create(cols * cellWidth, rows * cellHeight);
    for (unsigned int y = 0; y < image.getSize().y; ++y)
        for (unsigned int x = 0; x < image.getSize().x; ++x)
            image.setPixel(x, y,
                           cellColor(static_cast<int>(y / cellHeight) * cols +
                                     static_cast<int>(x / cellWidth)));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    image.saveToFile(path);
}

/// A run-time tree in a temporary folder with the working directory in it,
/// a window, the UI and the virtual file system, ready for a MenuState.
class MenuStateTest : public testing::Test
{
protected:
    MenuStateTest() : chdir(dir.path())
    {
        for (const char* file :
             {"fonts/Roboto-Medium.ttf", "textures/play.png", "textures/pause.png"})
        {
            std::filesystem::create_directories(
                std::filesystem::path(dir.file(file)).parent_path());
            std::filesystem::copy_file(std::string(MURVANE_ASSETS) + "/" + file, dir.file(file));
        }
        std::filesystem::create_directories(dir.file("json"));
        std::filesystem::create_directories(dir.file("data"));
        dir.write("data/layouts.json", R"({
            "Grid": {"cols": 4, "rows": 2, "poses": {
                "cell5": {"frames": [5], "loop": true},
                "loop3": {"frames": [0, 1, 2], "loop": true},
                "once3": {"frames": [0, 1, 2], "loop": false}}},
            "Wide": {"cols": 2, "rows": 1, "poses": {"all": {"frames": [0, 1], "loop": true}}}
        })");
        writeSheet(dir.file("sheets/a.png"), 4, 2, 16, 16);
        config = defaultSettings({{"filePath", "sheets"}, {"selectedPose", 0}, {"zoomLevel", 1}});
        PHYSFS_init(nullptr);
    }

    ~MenuStateTest() override
    {
        state.reset();
        stack.reset();
        context.reset();
        PHYSFS_deinit();
    }

    /// Opens the window and the UI and builds the screen from `config`.
    MenuStateInspector& start()
    {
        inspector.reset();
        state.reset();
        stack.reset();
        context.reset();
        dir.write("json/config.json", config.dump(2));
        context = std::make_unique<Context>(dir.file("json/config.json"));
        context->window.create(sf::VideoMode(1280, 720), "Murvane",
                               sf::Style::Titlebar | sf::Style::Close);
        context->attach<ImGuiWrapper>(context->window);
        context->postUpdate(scStep);
        context->launch = launch;
        stack = std::make_unique<StateStack>(*context);
        state = std::make_unique<MenuState>(*stack, *context);
        inspector = std::make_unique<MenuStateInspector>(*state);
        return *inspector;
    }

    /// One fixed step, as the application loop runs it.
    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            sf::Event event;
            while (context->window.pollEvent(event))
            {
                context->handleEvent(event);
                state->handleEvent(event);
            }
            context->preUpdate(scStep);
            state->update(scStep);
            context->postUpdate(scStep);
        }
    }

    /// Draws one frame and returns what the window shows.
    sf::Image frame()
    {
        context->window.clear();
        state->draw();
        sf::Texture capture;
        capture.create(1280, 720);
        capture.update(context->window);
        context->window.display();
        return capture.copyToImage();
    }

    void wheel(int x, int y, float delta)
    {
        sf::Event event{};
        event.type = sf::Event::MouseWheelScrolled;
        event.mouseWheelScroll.wheel = sf::Mouse::VerticalWheel;
        event.mouseWheelScroll.delta = delta;
        event.mouseWheelScroll.x = x;
        event.mouseWheelScroll.y = y;
        context->handleEvent(event);
        state->handleEvent(event);
    }

    /// Destroys the screen and the context, writing the settings file.
    nlohmann::json finish()
    {
        inspector.reset();
        state.reset();
        stack.reset();
        context.reset();
        return nlohmann::json::parse(dir.read("json/config.json"));
    }

    TempDir dir;
    ScopedChdir chdir;
    nlohmann::json config;
    /// Handed to the context before the screen is built, as the command line does.
    std::optional<LaunchRequest> launch;
    std::unique_ptr<Context> context;
    std::unique_ptr<StateStack> stack;
    std::unique_ptr<MenuState> state;
    std::unique_ptr<MenuStateInspector> inspector;
};

} // namespace test
} // namespace quelvo
