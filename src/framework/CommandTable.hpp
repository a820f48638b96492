#pragma once

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo
{

/// A key pressed with the modifiers held for it.
struct KeyChord
{
    sf::Keyboard::Key key = sf::Keyboard::Unknown;
    bool control = false;
    bool shift = false;
    bool alt = false;

    bool operator==(const KeyChord& other) const
    {
        return key == other.key && control == other.control && shift == other.shift &&
               alt == other.alt;
    }
    bool operator!=(const KeyChord& other) const { return !(*this == other); }

    /// As the panel names it: "Space", "Left", "Ctrl+Shift+Z".
    std::string text() const;
};

/// Where a command's keys are heard.
enum class KeyScope
{
    /// Everywhere, also while a field of the panel takes typing.
    Window,
    /// While the panel does not want the keyboard (the pointer is off it and
    /// no field of it has the focus).
    Canvas,
    /// While no field of the panel takes typing and no question is open, the
    /// panel focused or not.
    Panel,
};

/// One thing the user can do: its name (what code dispatches), its label,
/// its keys (the first is the one named first), where they are heard, when
/// it can be done and why not, and what it does.
struct Command
{
    std::string name;
    std::string label;
    std::vector<KeyChord> keys;
    KeyScope scope = KeyScope::Canvas;
    /// Why it cannot be done now; empty when it can. Unset: always can.
    std::function<std::string()> whyDisabled;
    std::function<void()> run;
};

/// Every command of the tool, each defined once. Keys, buttons, tooltips and
/// menus all reach a command through here, so a key and its button cannot
/// do different things.
class CommandTable
{
public:
    /// Adds `command`. Its name must be new, it must have an action, and
    /// none of its keys may be another command's: the scopes overlap (the
    /// Window scope with both others, the Canvas and Panel scopes whenever
    /// the pointer is off a panel that has no field typing), so one key has
    /// one command.
    void add(Command command);

    /// The command named `name`, which must exist.
    const Command& get(std::string_view name) const;

    /// Why the command named `name` cannot be done now; empty when it can.
    std::string whyDisabled(std::string_view name) const;

    /// Does the command named `name` when it can be done now; returns
    /// whether it was done.
    bool run(std::string_view name) const;

    /// Does the command of the key press `event` (anything else is none):
    /// a Window key always, a Canvas key unless `uiWantsKeys`. The system key
    /// held makes it the desktop's. Returns whether it was a command's key,
    /// whether or not the command could be done.
    bool runKey(const sf::Event& event, bool uiWantsKeys) const;

    /// The command `chord` is a key of, when heard in `scope`; null when none.
    const Command* forKey(KeyScope scope, const KeyChord& chord) const;

    /// Its keys as tooltips show them ("Ctrl+Shift+Z, Ctrl+Y"); empty for
    /// a command without keys.
    std::string keyText(std::string_view name) const;

    /// Every command, in the order they were added.
    const std::vector<Command>& commands() const { return mCommands; }

private:
    const Command* find(std::string_view name) const;

    std::vector<Command> mCommands;
};

} // namespace quelvo
