/*
 * Holds the commands and starts them by name or by key press. add rejects faulty definitions with
 * std::logic_error, which lets the lookups stop at the first match. Both ways of starting a
 * command end in run, which asks whyDisabled before acting, so a command that is disabled now is
 * an ordinary false result, whereas an unknown name throws.
 */
#include "framework/CommandTable.hpp"

#include <stdexcept>
#include <utility>

namespace quelvo
{

namespace
{

// The letter, digit and function key ranges rely on SFML numbering those keys consecutively: F5
// lies 4 after F1, so 1 + 4 gives "F5".
std::string keyName(sf::Keyboard::Key key)
{
    if (key >= sf::Keyboard::A && key <= sf::Keyboard::Z)
        return std::string(1, static_cast<char>('A' + (key - sf::Keyboard::A)));
    if (key >= sf::Keyboard::Num0 && key <= sf::Keyboard::Num9)
        return std::string(1, static_cast<char>('0' + (key - sf::Keyboard::Num0)));
    if (key >= sf::Keyboard::F1 && key <= sf::Keyboard::F15)
        return "F" + std::to_string(1 + (key - sf::Keyboard::F1));
    switch (key)
    {
    case sf::Keyboard::Space:
        return "Space";
    case sf::Keyboard::Left:
        return "Left";
    case sf::Keyboard::Right:
        return "Right";
    case sf::Keyboard::Up:
        return "Up";
    case sf::Keyboard::Down:
        return "Down";
    case sf::Keyboard::Home:
        return "Home";
    case sf::Keyboard::End:
        return "End";
    case sf::Keyboard::PageUp:
        return "Page Up";
    case sf::Keyboard::PageDown:
        return "Page Down";
    case sf::Keyboard::Delete:
        return "Delete";
    case sf::Keyboard::Backspace:
        return "Backspace";
    case sf::Keyboard::Enter:
        return "Enter";
    case sf::Keyboard::Escape:
        return "Escape";
    case sf::Keyboard::Tab:
        return "Tab";
    case sf::Keyboard::Insert:
        return "Insert";
    case sf::Keyboard::Add:
        return "+";
    case sf::Keyboard::Subtract:
        return "-";
    default:
        // A key the tool has no use for yet: named so that nothing shows
        // an empty name for it.
        return "Key " + std::to_string(static_cast<int>(key));
    }
}

} // namespace

// The modifier order is fixed, so equal chords give the same text in tooltips and in add's error
// messages.
std::string KeyChord::text() const
{
    std::string text;
    if (control)
        text += "Ctrl+";
    if (shift)
        text += "Shift+";
    if (alt)
        text += "Alt+";
    return text + keyName(key);
}

// Every check comes before the push_back, so a throw leaves the table as it was.
void CommandTable::add(Command command)
{
    if (command.name.empty() || find(command.name) != nullptr)
        throw std::logic_error("command '" + command.name + "' added twice or without a name");
    if (!command.run)
        throw std::logic_error("command '" + command.name + "' does nothing");
    for (const KeyChord& chord : command.keys)
    {
        if (chord.key == sf::Keyboard::Unknown)
            throw std::logic_error("command '" + command.name + "' has a key without a key");
        // Scope is deliberately not compared: a chord used by a Canvas command is refused to a
        // Window command too.
        for (const Command& other : mCommands)
            for (const KeyChord& taken : other.keys)
                if (taken == chord)
                    throw std::logic_error(chord.text() + " is the key of both '" + other.name +
                                           "' and '" + command.name + "'");
    }
    mCommands.push_back(std::move(command));
}

// The pointer leads into mCommands, so a later add may invalidate it when the vector grows. The
// same holds for what get and forKey return.
const Command* CommandTable::find(std::string_view name) const
{
    for (const Command& command : mCommands)
        if (command.name == name)
            return &command;
    return nullptr;
}

const Command& CommandTable::get(std::string_view name) const
{
    const Command* command = find(name);
    if (command == nullptr)
        throw std::logic_error("no command named '" + std::string(name) + "'");
    return *command;
}

std::string CommandTable::whyDisabled(std::string_view name) const
{
    const Command& command = get(name);
    // Calling an unset std::function would throw, so a command without this check counts as
    // enabled.
    return command.whyDisabled ? command.whyDisabled() : std::string();
}

bool CommandTable::run(std::string_view name) const
{
    if (!whyDisabled(name).empty())
        return false;
    get(name).run();
    return true;
}

// Window commands are tried first, and Canvas ones only when the interface leaves the keyboard
// free. Panel commands are not looked up here; forKey finds them when asked for that scope.
bool CommandTable::runKey(const sf::Event& event, bool uiWantsKeys) const
{
    if (event.type != sf::Event::KeyPressed || event.key.system)
        return false;
    const KeyChord chord{event.key.code, event.key.control, event.key.shift, event.key.alt};
    const Command* command = forKey(KeyScope::Window, chord);
    if (command == nullptr && !uiWantsKeys)
        command = forKey(KeyScope::Canvas, chord);
    if (command == nullptr)
        return false;
    // The result of run is dropped on purpose: a disabled command's key still counts as handled,
    // so the caller does not use it for something else.
    run(command->name);
    return true;
}

const Command* CommandTable::forKey(KeyScope scope, const KeyChord& chord) const
{
    for (const Command& command : mCommands)
    {
        if (command.scope != scope)
            continue;
        for (const KeyChord& key : command.keys)
            if (key == chord)
                return &command;
    }
    return nullptr;
}

std::string CommandTable::keyText(std::string_view name) const
{
    std::string text;
    // The separator goes in front of each chord but the first, giving "Ctrl+Z, Backspace" for two
    // keys.
    for (const KeyChord& chord : get(name).keys)
        text += (text.empty() ? "" : ", ") + chord.text();
    return text;
}

} // namespace quelvo
