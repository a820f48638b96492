/*
 * Maps keys to view commands and commands back to key names through two stateless switches. The
 * pairs are spelled out in both, so a key changed in one must be changed in the other, or the name
 * returned no longer matches the key that works.
 */
#include "animator/view/ViewKeys.hpp"

namespace quelvo
{

ViewCommand commandForKey(sf::Keyboard::Key key, bool control, bool alt, bool system)
{
    // Tested before the switch so that Control+A gives None, not ToggleAllPoses. Shift is not
    // passed in, so it cannot alter the result.
    if (control || alt || system)
        return ViewCommand::None;
    switch (key)
    {
    case sf::Keyboard::Space:
        return ViewCommand::PlayPause;
    case sf::Keyboard::Left:
        return ViewCommand::StepBack;
    case sf::Keyboard::Right:
        return ViewCommand::StepForward;
    case sf::Keyboard::Home:
        return ViewCommand::FirstFrame;
    case sf::Keyboard::End:
        return ViewCommand::LastFrame;
    case sf::Keyboard::Up:
        return ViewCommand::ZoomIn;
    case sf::Keyboard::Down:
        return ViewCommand::ZoomOut;
    case sf::Keyboard::F:
        return ViewCommand::FitZoom;
    case sf::Keyboard::G:
        return ViewCommand::TogglePixelGrid;
    case sf::Keyboard::O:
        return ViewCommand::ToggleOnionSkin;
    case sf::Keyboard::H:
        return ViewCommand::ToggleFlipHorizontal;
    case sf::Keyboard::A:
        return ViewCommand::ToggleAllPoses;
    case sf::Keyboard::C:
        return ViewCommand::ToggleCheckerboard;
    case sf::Keyboard::B:
        return ViewCommand::ToggleBoxes;
    // Unbound keys end as None too, so a caller cannot tell them from a blocked combination.
    default:
        return ViewCommand::None;
    }
}

// Returns string literals, which live for the whole run and must not be freed.
const char* keysOf(ViewCommand command)
{
    switch (command)
    {
    case ViewCommand::PlayPause:
        return "Space";
    case ViewCommand::StepBack:
        return "Left";
    case ViewCommand::StepForward:
        return "Right";
    case ViewCommand::FirstFrame:
        return "Home";
    case ViewCommand::LastFrame:
        return "End";
    case ViewCommand::ZoomIn:
        return "Up";
    case ViewCommand::ZoomOut:
        return "Down";
    case ViewCommand::FitZoom:
        return "F";
    case ViewCommand::TogglePixelGrid:
        return "G";
    case ViewCommand::ToggleOnionSkin:
        return "O";
    case ViewCommand::ToggleFlipHorizontal:
        return "H";
    case ViewCommand::ToggleAllPoses:
        return "A";
    case ViewCommand::ToggleCheckerboard:
        return "C";
    case ViewCommand::ToggleBoxes:
        return "B";
    // Listed instead of using a default, so compilers that check enum switches can report a
    // command added without a case.
    case ViewCommand::ToggleAlignToPivot:
    case ViewCommand::None:
        break;
    }
    return "";
}

} // namespace quelvo
