#pragma once

#include <SFML/Graphics/Color.hpp>

namespace sf
{
class RenderWindow;
class RenderTarget;
class Event;
class Texture;
class Time;
} // namespace sf

/// Dear ImGui bound to an SFML window: events and timing in, OpenGL2 drawing out.
/// There is one binding at a time, like ImGui's single global context; every function
/// below except init does nothing while it is not initialised.
namespace quelvo::imguiSfml
{
/// Creates the ImGui context bound to the window (display size, key map, clipboard through
/// sf::Clipboard, mouse cursors, backend flags), initialises the OpenGL2 renderer in the
/// window's GL context and, when loadDefaultFont is true, adds ImGui's built-in font and
/// uploads the font texture. A binding that is already initialised is shut down first.
/// The window must outlive the binding (call shutdown before destroying it). Throws
/// std::invalid_argument, changing nothing, when the window is not open.
void init(sf::RenderWindow& window, bool loadDefaultFont = true);

/// Feeds one SFML event to ImGui (mouse, wheel, text, keys, focus); the caller may still
/// dispatch it further. Input waits for the next update, which hands it over in order and
/// spreads what one frame cannot show over the following frames: a press and release that
/// arrive together are a press in one frame and a release in the next, so clicks and key
/// taps are never lost. Losing the focus releases every key and button at once.
void processEvent(const sf::Event& event);

/// Opens a new ImGui frame with dt as its time step (a non-positive dt becomes a tiny positive
/// one), the window's size as display size, the waiting input, the mouse position read from
/// the window while it has the focus and no event moved it, and the cursor shape ImGui asked
/// for during the previous frame. A frame still open is ended first. Uploads the font texture
/// if the atlas changed without it.
void update(sf::RenderWindow& window, sf::Time dt);

/// Draws the most recently ended frame over the target's current content, finishing it with
/// ImGui::Render() first if that has not happened yet; drawing again without a new frame
/// repeats the same picture, and before the first frame it draws nothing. The whole ImGui
/// display is mapped onto the whole target. SFML's GL state and its state cache are left
/// consistent, so SFML drawing before and after is unaffected.
void render(sf::RenderTarget& target);

/// Releases the font texture and the renderer's objects and destroys the ImGui context
/// (ImGui writes its ini file at that moment when io.IniFilename is set).
void shutdown();

/// Builds the font atlas and (re)uploads it as the font texture, in the window's GL context.
void updateFontTexture();

/// An ImGui image button showing the whole texture at its pixel size; framePadding -1 takes the
/// style's frame padding. Its ID derives from the texture object, so two textures always give
/// two buttons. Returns true when the button was pressed.
bool imageButton(const sf::Texture& texture, int framePadding = -1,
                 const sf::Color& bgColor = sf::Color::Transparent,
                 const sf::Color& tintColor = sf::Color::White);
} // namespace quelvo::imguiSfml
