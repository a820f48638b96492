#pragma once

namespace sf
{
class RenderWindow;
class Event;
class Time;
} // namespace sf

/// Dear ImGui bound to one SFML window: events and timing in, OpenGL2 drawing out.
/// There is one binding at a time, like ImGui's single global context. Calling any function
/// but init while the binding is not initialised, or init while it is, breaks the contract;
/// like ImGui's own backends, the binding asserts it with IM_ASSERT.
namespace quelvo::imguiSfml
{
/// Creates the ImGui context bound to the window (display size, key map, clipboard through
/// sf::Clipboard, mouse cursors, backend flags), initialises the OpenGL2 renderer in the
/// window's GL context and, when loadDefaultFont is true, adds ImGui's built-in font and
/// uploads the font texture. No ImGui context may be current. The window must outlive the
/// binding (call shutdown before destroying it). Throws std::invalid_argument, changing
/// nothing, when the window is not open.
void init(sf::RenderWindow& window, bool loadDefaultFont = true);

/// Feeds one SFML event to ImGui (mouse, wheel, text, keys, focus); the caller may still
/// dispatch it further. Input waits for the next update, which hands it over in order and
/// spreads what one frame cannot show over the following frames (see ImGuiInputQueue): a
/// press and release that arrive together are a press in one frame and a release in the
/// next, so clicks and key taps are never lost. Losing the focus releases every key and
/// button at once.
void processEvent(const sf::Event& event);

/// Opens a new ImGui frame with dt as its time step (a non-positive dt becomes a tiny positive
/// one), the window's size as display size, the waiting input, the mouse position read from
/// the window once after the start, a focus gain or the pointer entering, when the window has
/// the focus and no event of the frame moved it, and the cursor shape ImGui asked
/// for during the previous frame. A frame still open is ended first. Uploads the font texture
/// if the atlas changed without it.
void update(sf::Time dt);

/// Draws the most recently ended frame over the window's current content at scale 1,
/// finishing it with ImGui::Render() first if that has not happened yet; drawing again
/// without a new frame repeats the same picture, and before the first frame it draws
/// nothing. SFML's GL state and its state cache are left consistent, so SFML drawing before
/// and after is unaffected.
void render();

/// Releases the font texture and the renderer's objects and destroys the ImGui context
/// (ImGui writes its ini file at that moment when io.IniFilename is set).
void shutdown();

/// Builds the font atlas and (re)uploads it as the font texture, in the window's GL context.
void updateFontTexture();

/// Whether the UI takes `event` for itself, so that the screen under it leaves it alone: a key
/// or typed text while a widget holds the keyboard or a text field is edited, a mouse button
/// while a widget or popup is under the pointer. False for other events, and when no ImGui
/// context is current (tools drive the screens without a UI). Unlike the rest, callable with
/// the binding not initialised.
bool wantsInput(const sf::Event& event);

/// Whether the UI needs frames although no new input arrives: input still waiting for a frame,
/// a key or mouse button held (the UI repeats and drags on its own), a widget active, a text
/// field edited (its cursor blinks), a popup open, or a window layout waiting to be saved.
/// False when no ImGui context is current.
bool needsFrames();
} // namespace quelvo::imguiSfml
