#include "MenuStateFixture.hpp"

#include "framework/CommandTable.hpp"

#include <fstream>
#include <set>
#include <sstream>
#include <string>

using quelvo::Command;
using quelvo::CommandTable;
using quelvo::KeyChord;
using quelvo::KeyScope;
using quelvo::test::MenuStateTest;

namespace
{

// The keys the README's key table names: its first column split at " / " and ", ", leaving out
// what is no key ("mouse wheel", "middle drag", "Ctrl + left drag": words with spaces).
std::set<std::string> readmeKeys()
{
    std::ifstream in(std::string(MURVANE_SOURCE_DIR) + "/README.md");
    std::set<std::string> keys;
    std::string line;
    bool inTable = false;
    while (std::getline(in, line))
    {
        if (line == "| key | what |")
        {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0)
            continue;
        if (line.rfind("| ", 0) != 0)
            break;
        std::string cell = line.substr(2, line.find(" |", 2) - 2);
        for (const std::string separator : {" / ", ", "})
            for (std::size_t at; (at = cell.find(separator)) != std::string::npos;)
                cell.replace(at, separator.size(), "\n");
        std::istringstream parts(cell);
        for (std::string part; std::getline(parts, part);)
            if (part.find(' ') == std::string::npos)
                keys.insert(part);
    }
    return keys;
}

} // namespace

// The README's key table and the command table name the same keys, each once.
TEST_F(MenuStateTest, TheReadmeNamesEveryKeyOfTheCommandTableAndNoOther)
{
    start();
    std::set<std::string> keys;
    for (const Command& command : state->getCommands().commands())
        for (const KeyChord& chord : command.keys)
            EXPECT_TRUE(keys.insert(chord.text()).second) << chord.text() << " twice";
    EXPECT_EQ(readmeKeys(), keys);
}

// A key does what its command does when a button runs it: for every key of the canvas, the
// screen after the key equals the screen after the command, and differs from before.
TEST_F(MenuStateTest, EveryCanvasKeyDoesWhatItsCommandDoes)
{
    const auto observe = [this]
    {
        const quelvo::ViewOptions options = state->getCanvas().getOptions();
        std::ostringstream seen;
        seen << options.checkerboard << options.flipHorizontal << options.flipVertical
             << options.pixelGrid << options.onionSkin << options.allPoses << options.boxes
             << options.alignToPivot << " zoom " << state->getCanvas().getZoomLevel() << " paused "
             << inspector->paused() << " frame " << inspector->currentFrame() << " sheet view "
             << state->getOverview().isShown();
        return seen.str();
    };
    // A pose of three frames, paused on the middle one, at a zoom that can go both ways: every
    // key has something to change.
    config["selectedPose"] = 1;
    config["zoomLevel"] = 2;
    const auto opened = [this]
    {
        start();
        inspector->fileName() = "a.png";
        EXPECT_TRUE(inspector->buildFileList());
        EXPECT_TRUE(inspector->openFile());
        step(2);
        inspector->pause();
        inspector->setFrame(1);
        step(1);
    };

    // Every command of the canvas with a key; the table is built alike every time.
    opened();
    std::vector<Command> keyed;
    for (const Command& command : state->getCommands().commands())
        if (command.scope == KeyScope::Canvas && !command.keys.empty())
            keyed.push_back(command);
    ASSERT_GE(keyed.size(), 15u);

    for (const Command& command : keyed)
    {
        SCOPED_TRACE(command.name);
        opened();
        const std::string before = observe();
        sf::Event event{};
        event.type = sf::Event::KeyPressed;
        event.key.code = command.keys.front().key;
        event.key.control = command.keys.front().control;
        event.key.shift = command.keys.front().shift;
        event.key.alt = command.keys.front().alt;
        context->handleEvent(event);
        state->handleEvent(event);
        step(1);
        const std::string byKey = observe();

        opened();
        EXPECT_TRUE(state->getCommands().run(command.name));
        step(1);
        EXPECT_EQ(observe(), byKey);
        EXPECT_NE(byKey, before) << "the key did nothing";
    }
}
