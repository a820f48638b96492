/*
 * Four measurements run inside this process, each printing its figures on standard output and
 * returning an exit status. runAnimatorSteps and runFloorSteps go through the same warm-up and the
 * same timeBlocks, so the two rates can be set side by side. runOpenSheet times loading one big
 * sheet by three routes, and runOpenStall drives a MenuState by hand to find the longest gap
 * between frames while that sheet loads. All four first make `tree` the working directory, because
 * the paths they open are relative to it. Where PhysFS is used, an inner block destroys the
 * objects built on it before PHYSFS_deinit runs.
 */
#include "InProcessCases.hpp"

#include "BenchSupport.hpp"
#include "animator/files/SheetBrowser.hpp"
#include "animator/model/AnimatorSettings.hpp"
#include "animator/view/Canvas.hpp"
#include "framework/Application.hpp"
#include "framework/Context.hpp"
#include "framework/ImGuiSfml.hpp"
#include "framework/ImGuiWrapper.hpp"
#include "framework/StateStack.hpp"
#include "states/MenuState.hpp"
#include "support/WindowTitle.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>
#include <X11/Xlib.h>
#include <imgui.h>
#include <physfs.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quelvo
{

namespace bench
{

namespace
{

// sf::Time counts whole microseconds, so a step is 16666 us, slightly under the exact sixtieth of
// a second.
const sf::Time scStep = sf::seconds(static_cast<float>(scStepSeconds));
// 60 steps of 1/60 s are one second of simulated time, run before any measuring so that first-use
// costs stay out of the figures.
constexpr int scWarmUpSteps = 60;

// The window the tool opens: 1280 x 720, 32 bits, title bar and close button.
constexpr unsigned int scWindowStyle = sf::Style::Titlebar | sf::Style::Close;

// Removes both waits that display() could otherwise make; with either left on, a rate would show
// the refresh or the limit instead of the cost of a step.
void unpace(sf::RenderWindow& window)
{
    window.setVerticalSyncEnabled(false);
    // For SFML a limit of 0 means no limit.
    window.setFramerateLimit(0);
}

// Asks the X server over a connection of its own, since an SFML window offers no way to read its
// title back. Without a display the result is empty, which the caller's comparison treats like any
// other wrong title.
std::string titleOf(const sf::RenderWindow& window)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    const std::string title = test::windowTitle(display, window.getSystemHandle());
    XCloseDisplay(display);
    return title;
}

// Times `blocks` blocks of `steps` calls of `step` and prints each block's rate.
template <typename Step> void timeBlocks(int blocks, int steps, Step step)
{
    for (int block = 0; block < blocks; ++block)
    {
        // The clock is read once before and once after the whole block, so its own cost is spread
        // over all steps, and the printing falls outside the timed span. 600 steps in 0.5 s print
        // "rate 1200.000".
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < steps; ++i)
            step();
        const double seconds = secondsBetween(start, Clock::now());
        std::printf("rate %.3f\n", static_cast<double>(steps) / seconds);
    }
    std::fflush(stdout);
}

} // namespace

// Warms up, checks by the window title that the expected screen was reached, and only then times
// the blocks. A wrong title gives status 1 and no rate lines, so a rate is not reported for some
// other state.
int runAnimatorSteps(const std::string& tree, const char* argv0, int blocks, int steps,
                     const std::string& expectedTitle)
{
    // Has to come before the Application is built, which is given the relative path
    // "json/config.json". This overload throws if the folder cannot be entered.
    std::filesystem::current_path(tree);
    PHYSFS_init(argv0);
    int status = 0;
    {
        Application application("Murvane", 1280, 720, "json/config.json", scWindowStyle);
        sf::RenderWindow& window = application.getContext().window;
        unpace(window);
        application.start("InitState");
        // As the main loop runs when each iteration holds exactly one step's time.
        const auto step = [&]
        {
            // Elapsed time and step length are the same value, so simulated time moves on by one
            // step however long the call really takes.
            application.advance(scStep, scStep);
            application.render();
        };
        // These steps also have to carry the program from InitState to the animator, as the title
        // is checked right after them.
        for (int i = 0; i < scWarmUpSteps; ++i)
            step();
        const std::string title = titleOf(window);
        if (title != expectedTitle)
        {
            std::cerr << "bench: the animator's title is \"" << title << "\", not \""
                      << expectedTitle << "\"" << std::endl;
            status = 1;
        }
        else
        {
            timeBlocks(blocks, steps, step);
        }
    }
    PHYSFS_deinit();
    return status;
}

// Repeats by hand what one animator step shows at the least: events, one UI frame, one sprite, one
// present. The warm-up and the blocks are those of runAnimatorSteps.
int runFloorSteps(const std::string& tree, int blocks, int steps)
{
    std::filesystem::current_path(tree);
    sf::RenderWindow window(sf::VideoMode(1280, 720, 32), "Murvane", scWindowStyle);
    unpace(window);
    imguiSfml::init(window);
    // A null name keeps ImGui from reading or writing its ini file, so no stored window layout
    // affects the run or is left in the tree.
    ImGui::GetIO().IniFilename = nullptr;

    // The first cell of the first example sheet, magnified as the animator shows it by
    // default, at the centre of the canvas.
    sf::Texture sheet;
    if (!sheet.loadFromFile("textures/examples/character_adventurer.png"))
        return 1;
    // The sheet is taken as 8 columns by 5 rows, with integer division: a sheet of 640 x 550 would
    // give a cell of 80 x 110.
    const sf::Vector2i cell(static_cast<int>(sheet.getSize().x / 8),
                            static_cast<int>(sheet.getSize().y / 5));
    sf::Sprite sprite(sheet, sf::IntRect(0, 0, cell.x, cell.y));
    // The origin is given in unscaled cell pixels, so the sprite is magnified about its middle and
    // that middle lands on the position set below. (480, 360) is the centre of a 960 x 720 area
    // left of the UI window.
    sprite.setOrigin(static_cast<float>(cell.x / 2), static_cast<float>(cell.y / 2));
    sprite.setScale(4.f, 4.f);
    sprite.setPosition(480.f, 360.f);

    const auto step = [&]
    {
        sf::Event event;
        while (window.pollEvent(event))
            imguiSfml::processEvent(event);
        imguiSfml::update(scStep);
        // The UI window spans x 970 to 1270 and y 10 to 710, a margin of 10 pixels to the right,
        // top and bottom of the 1280 x 720 window. ImGuiCond_Appearing applies this when the
        // window appears, not on each frame.
        ImGui::SetNextWindowPos(ImVec2(970.f, 10.f), ImGuiCond_Appearing);
        ImGui::SetNextWindowSize(ImVec2(300.f, 700.f), ImGuiCond_Appearing);
        ImGui::Begin("Floor", nullptr,
                     ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoCollapse);
        ImGui::End();
        ImGui::EndFrame();
        // The sprite is drawn before the UI, so the UI lies on top where they overlap.
        window.clear(sf::Color::Black);
        window.draw(sprite);
        imguiSfml::render();
        window.display();
    };
    for (int i = 0; i < scWarmUpSteps; ++i)
        step();
    timeBlocks(blocks, steps, step);
    imguiSfml::shutdown();
    return 0;
}

// Each round runs the three cases once, with mounting kept outside the timed part. The first
// failure sets status, which ends the inner loop by break and the outer one by its condition.
int runOpenSheet(const std::string& tree, const char* argv0, const std::string& folder,
                 const std::string& archive, int rounds)
{
    std::filesystem::current_path(tree);
    PHYSFS_init(argv0);
    int status = 0;
    {
        // The window the tool opens; the sheet goes through the animator's own browser and
        // canvas, as a pick in the file list takes it.
        sf::RenderWindow window(sf::VideoMode(1280, 720, 32), "Murvane", scWindowStyle);
        SheetBrowser browser(folder, "", 0, sf::Texture::getMaximumSize());
        std::optional<Canvas> canvas;
        const auto openSheet = [&]
        {
            // Both reading the bytes and handing them to the canvas are timed. `canvas` must hold
            // a value here, which the emplace before each case ensures.
            const SheetBrowser::Sheet sheet = browser.read(scBigSheetName);
            return sheet.opened && sheet.refusal.empty() &&
                   canvas->loadSheet(sheet.bytes.data(), sheet.bytes.size());
        };

        const std::string path = folder + "/" + scBigSheetName;
        sf::Texture floorTexture;
        const auto openFloor = [&]
        {
            sf::Image image;
            return image.loadFromFile(path) && floorTexture.loadFromImage(image);
        };
        const auto mount = [&](const std::string& where)
        {
            // Puts the path where a user would type it, then searches. snprintf cuts a path that
            // is longer than the field.
            std::snprintf(browser.folderField(), SheetBrowser::scFolderFieldSize, "%s",
                          where.c_str());
            return browser.search();
        };

        const std::array<const char*, 3> cases = {"floor", "folder", "archive"};
        std::map<std::string, std::vector<double>> seconds;
        // Round -1 runs everything but prints nothing, so the first reading of the files does not
        // count.
        for (int round = -1; round < rounds && status == 0; ++round)
        {
            for (std::size_t i = 0; i < cases.size(); ++i)
            {
                // Shifts the order by one each round, so no case keeps the same place: round -1
                // runs floor, folder, archive; round 0 folder, archive, floor; round 1 archive,
                // floor, folder.
                const std::string name = cases[(i + static_cast<std::size_t>(round + 1)) % 3];
                bool opened = false;
                Clock::time_point start;
                // Each case starts without a texture, so each shows that it decoded.
                floorTexture = sf::Texture();
                canvas.emplace(4, sf::Color(128, 200, 196));
                if (name == "floor")
                {
                    start = Clock::now();
                    // The size check makes the case fail if anything but the 4096 x 4096 sheet was
                    // loaded.
                    opened = openFloor() && floorTexture.getSize() == sf::Vector2u(4096, 4096);
                }
                else
                {
                    if (!mount(name == "folder" ? folder : archive))
                    {
                        std::cerr << "bench: cannot mount the " << name << std::endl;
                        status = 1;
                        break;
                    }
                    start = Clock::now();
                    opened = openSheet() && canvas->getSheetSize() == sf::Vector2u(4096, 4096);
                }
                const double taken = secondsBetween(start, Clock::now());
                if (!opened)
                {
                    std::cerr << "bench: the " << name << " case did not open the sheet"
                              << std::endl;
                    status = 1;
                    break;
                }
                if (round >= 0)
                    std::printf("%s %.6f\n", name.c_str(), taken);
            }
        }
        std::fflush(stdout);
    }
    PHYSFS_deinit();
    return status;
}

// Builds the context and the MenuState directly, without an Application, so that the parts of each
// iteration can be timed separately. It reports the slowest frame gap and the time until the sheet
// shows.
int runOpenStall(const std::string& tree, const char* argv0, const std::string& folder, int rounds)
{
    std::filesystem::current_path(tree);
    PHYSFS_init(argv0);
    int status = 0;
    {
        // The example sheet plays; the big one is picked from the folder the panel shows.
        Context context("json/config.json");
        AnimatorSettings::applyDefaults(context.config);
        // Set after applyDefaults, so that the default cannot replace it.
        context.config.set<bool>(AnimatorSettings::scSkipLogosKey, true);
        context.window.create(sf::VideoMode(1280, 720, 32), "Murvane", scWindowStyle);
        unpace(context.window);
        context.attach<ImGuiWrapper>(context.window);
        context.postUpdate(scStep);
        StateStack stack(context);
        // The state is not pushed on the stack here; iterate passes events, updates and draw calls
        // to it directly.
        MenuState state(stack, context);
        std::snprintf(state.getBrowser().folderField(), SheetBrowser::scFolderFieldSize, "%s",
                      folder.c_str());
        std::error_code ignored;
        // Puts a small sheet beside the big one for going back to between rounds. An existing copy
        // is overwritten.
        std::filesystem::copy_file("textures/examples/character_adventurer.png",
                                   folder + "/small.png",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        if (!state.getBrowser().search())
            return 1;

        // One loop iteration as the application runs it when each holds one step.
        // The longest gap, and where its step spent the time: stepping (events and the
        // update, the uploads included), drawing, and presenting.
        Clock::time_point lastFrame = Clock::now();
        double longest = 0.0;
        // These belong to the step that ended the longest gap; they are not separate maxima.
        double parts[3] = {0.0, 0.0, 0.0};
        const auto iterate = [&]
        {
            const Clock::time_point begun = Clock::now();
            sf::Event event;
            while (context.window.pollEvent(event))
            {
                context.handleEvent(event);
                state.handleEvent(event);
            }
            context.preUpdate(scStep);
            state.update(scStep);
            context.postUpdate(scStep);
            const Clock::time_point stepped = Clock::now();
            context.window.clear();
            state.draw();
            const Clock::time_point drawn = Clock::now();
            context.window.display();
            const Clock::time_point now = Clock::now();
            // A gap runs from the end of one display() to the end of the next, so work done
            // between iterations counts too. Frames ending at 0, 5, 45 and 50 ms give a longest
            // gap of 40 ms.
            if (secondsBetween(lastFrame, now) > longest)
            {
                longest = secondsBetween(lastFrame, now);
                parts[0] = secondsBetween(begun, stepped);
                parts[1] = secondsBetween(stepped, drawn);
                parts[2] = secondsBetween(drawn, now);
            }
            lastFrame = now;
        };
        for (int round = -1; round < rounds && status == 0; ++round)
        {
            state.getAnimation().pickStyle(0);
            for (int i = 0; i < scWarmUpSteps; ++i)
                iterate();
            // Reset after the warm-up so its gaps do not count. Starting lastFrame at the moment
            // of the pick puts the time spent inside openSheet into the first gap.
            longest = 0.0;
            lastFrame = Clock::now();
            const Clock::time_point picked = lastFrame;
            if (!state.openSheet(scBigSheetName))
            {
                status = 1;
                break;
            }
            while (!state.getSession().status().loading.empty())
                iterate();
            // One more iteration after loading has ended, so that a frame drawn with the sheet in
            // place is part of both figures.
            iterate();
            const double shown = secondsBetween(picked, Clock::now());
            if (state.getCanvas().getSheetSize() != sf::Vector2u(4096, 4096))
                status = 1;
            else if (round >= 0)
                std::printf("stall %.6f\nshown %.6f\nstallStep %.6f\nstallDraw %.6f\n"
                            "stallDisplay %.6f\n",
                            longest, shown, parts[0], parts[1], parts[2]);
            // A small sheet again, so the next round replaces a small one.
            state.openSheet("small.png");
            // No frame runs between this request and finishLoading, and the next round resets
            // `longest` after its warm-up, so going back to the small sheet stays out of the
            // figures.
            state.getSession().finishLoading();
        }
        std::fflush(stdout);
    }
    PHYSFS_deinit();
    return status;
}

} // namespace bench
} // namespace quelvo
