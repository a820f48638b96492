/*
 * Checks the table through which the program's commands are added, looked up, run by name and run
 * by key. A command carries its name, title, keys, the scope where they are heard, a function
 * giving the reason it is disabled, and its action. The tests pass lambdas that count or record
 * calls, so they see whether an action was done and not only what run() or runKey() returned.
 * Mistakes in the table itself throw std::logic_error, while a command that merely cannot be done
 * now gives false.
 */
#include "framework/CommandTable.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quelvo;

namespace
{

// The modifiers default to off, so a plain key needs only its code. The last member of the chord
// is false in all the chords made here.
KeyChord key(sf::Keyboard::Key code, bool control = false, bool shift = false)
{
    return KeyChord{code, control, shift, false};
}

} // namespace

TEST(CommandTable, ACommandIsDoneOnlyWhileItCanBe)
{
    CommandTable table;
    int done = 0;
    std::string why = "Nothing to undo.";
    // The reason is captured by reference and asked for anew at each call: clearing the string
    // below enables the command without adding it again. An empty reason means that it can be
    // done.
    table.add({"undo",
               "Undo",
               {key(sf::Keyboard::Z, true)},
               KeyScope::Panel,
               [&] { return why; },
               [&] { ++done; }});
    // A disabled command answers false and its action is not called, which the count confirms.
    EXPECT_FALSE(table.run("undo"));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(table.whyDisabled("undo"), "Nothing to undo.");
    why.clear();
    EXPECT_TRUE(table.run("undo"));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(table.whyDisabled("undo"), "");
}

TEST(CommandTable, KeysAreFoundInTheirScopeAndNamedAsTheTooltipsShowThem)
{
    CommandTable table;
    std::vector<std::string> done;
    // The inner lambda copies the name pointer, as the parameter is gone once this returns; the
    // list is held by reference and must outlive the table's use of it.
    const auto doing = [&](const char* name) { return [&done, name] { done.push_back(name); }; };
    table.add({"play-pause",
               "Play / Pause",
               {key(sf::Keyboard::Space)},
               KeyScope::Canvas,
               {},
               doing("play-pause")});
    table.add({"redo",
               "Redo",
               {key(sf::Keyboard::Z, true, true), key(sf::Keyboard::Y, true)},
               KeyScope::Panel,
               {},
               doing("redo")});
    table.add({"open", "Open", {key(sf::Keyboard::O, true)}, KeyScope::Window, {}, doing("open")});
    table.add({"flip", "Flip", {}, KeyScope::Canvas, {}, doing("flip")});

    EXPECT_EQ(table.keyText("play-pause"), "Space");
    // Several keys are joined in the order they were added, with Ctrl written before Shift. A
    // command without keys gives an empty text, as "flip" does.
    EXPECT_EQ(table.keyText("redo"), "Ctrl+Shift+Z, Ctrl+Y");
    EXPECT_EQ(table.keyText("open"), "Ctrl+O");
    EXPECT_EQ(table.keyText("flip"), "");

    // Asserted first because the next line reads through the pointer, which is null when no
    // command has the key.
    ASSERT_NE(table.forKey(KeyScope::Panel, key(sf::Keyboard::Y, true)), nullptr);
    EXPECT_EQ(table.forKey(KeyScope::Panel, key(sf::Keyboard::Y, true))->name, "redo");
    EXPECT_EQ(table.forKey(KeyScope::Canvas, key(sf::Keyboard::Y, true)), nullptr)
        << "another scope's key";
    EXPECT_EQ(table.forKey(KeyScope::Panel, key(sf::Keyboard::Z, true)), nullptr)
        << "the modifiers count: Ctrl+Z is not Ctrl+Shift+Z";
    // A modifier too many fails like one too few: Ctrl+Space is not Space.
    EXPECT_EQ(table.forKey(KeyScope::Canvas, key(sf::Keyboard::Space, true)), nullptr);
    EXPECT_EQ(table.forKey(KeyScope::Window, key(sf::Keyboard::O, true))->name, "open");
}

TEST(CommandTable, AMistakeInTheTableIsRefusedWhenItIsAdded)
{
    CommandTable table;
    const auto nothing = [] {};
    table.add({"grid", "Pixel Grid", {key(sf::Keyboard::G)}, KeyScope::Canvas, {}, nothing});
    struct Case
    {
        const char* what;
        Command command;
    };
    // Each command is wrong in one way only, so a case that does not throw shows which check is
    // missing. "grid" and its G were added above to be the name and the key already taken.
    const Case cases[] = {
        {"a name taken", {"grid", "Grid", {}, KeyScope::Canvas, {}, nothing}},
        {"no name", {"", "Nameless", {}, KeyScope::Canvas, {}, nothing}},
        {"no action", {"idle", "Idle", {}, KeyScope::Canvas, {}, {}}},
        {"a key taken, in the same scope",
         {"guides", "Guides", {key(sf::Keyboard::G)}, KeyScope::Canvas, {}, nothing}},
        // The scopes overlap: a key has one command wherever it is heard.
        {"a key taken, in another scope",
         {"go", "Go", {key(sf::Keyboard::G)}, KeyScope::Panel, {}, nothing}},
        {"a key without a key",
         {"blank", "Blank", {key(sf::Keyboard::Unknown)}, KeyScope::Canvas, {}, nothing}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(table.add(c.command), std::logic_error) << c.what;
    // A refused command leaves nothing behind: only "grid" is in the table after the six attempts.
    EXPECT_EQ(table.commands().size(), 1u);
    EXPECT_THROW(table.get("missing"), std::logic_error);
    EXPECT_THROW(table.run("missing"), std::logic_error);
    // Keys clash as whole chords, so Shift+G is free although G is taken.
    table.add({"grid-shifted",
               "Grid",
               {key(sf::Keyboard::G, false, true)},
               KeyScope::Canvas,
               {},
               nothing});
    EXPECT_EQ(table.keyText("grid-shifted"), "Shift+G");
}

// A key press reaches its command where its scope is heard: a Window key always, a Canvas key
// only while the UI does not want the keys, a Panel key never from here (the panel asks the UI).
TEST(CommandTable, AKeyPressRunsTheCommandHeardThere)
{
    CommandTable table;
    std::vector<std::string> done;
    const auto doing = [&](const char* name) { return [&done, name] { done.push_back(name); }; };
    // The empty function in place of a reason means that the command can be done at any time, so
    // only key and scope decide below.
    table.add({"grid", "Grid", {key(sf::Keyboard::G)}, KeyScope::Canvas, {}, doing("grid")});
    table.add({"open", "Open", {key(sf::Keyboard::O, true)}, KeyScope::Window, {}, doing("open")});
    table.add({"undo", "Undo", {key(sf::Keyboard::Z, true)}, KeyScope::Panel, {}, doing("undo")});

    const auto press = [](sf::Keyboard::Key code, bool control = false, bool system = false)
    {
        sf::Event event{};
        event.type = sf::Event::KeyPressed;
        event.key.code = code;
        event.key.control = control;
        event.key.system = system;
        return event;
    };
    // The second argument says whether the UI wants the keys. It silences G, a Canvas key, but not
    // Ctrl+O, a Window key; Ctrl+Z is turned down even when it is false.
    EXPECT_TRUE(table.runKey(press(sf::Keyboard::G), false));
    EXPECT_FALSE(table.runKey(press(sf::Keyboard::G), true)) << "the UI wants the keys";
    EXPECT_TRUE(table.runKey(press(sf::Keyboard::O, true), true)) << "Window keys always";
    EXPECT_FALSE(table.runKey(press(sf::Keyboard::Z, true), false)) << "the panel's own";
    // The system modifier makes this a different press from plain G, so the grid command does not
    // answer it.
    EXPECT_FALSE(table.runKey(press(sf::Keyboard::G, false, true), false)) << "the desktop's";
    EXPECT_FALSE(table.runKey(press(sf::Keyboard::H), false));
    // SFML uses the same key data for a press and a release, so changing the type is enough to
    // make the release of G.
    sf::Event released = press(sf::Keyboard::G);
    released.type = sf::Event::KeyReleased;
    EXPECT_FALSE(table.runKey(released, false));
    // Of the seven events two reached a command, once each and in this order; those answered with
    // false did nothing.
    EXPECT_EQ(done, (std::vector<std::string>{"grid", "open"}));
}
