/*
 * Drives the program under test with synthetic mouse and key events through the XTest extension,
 * and asks its window to close with a client message. Most methods settle after sending so that
 * the program can act on the input; the send variants only flush, leaving the caller to choose
 * when to settle. Key names become X key symbols and then key codes of the current layout. Typed
 * text goes from UTF-8 to code points to symbols, and borrows an unused key code for characters
 * the layout lacks.
 */
#include "support/ProgramHarness.hpp"
#include "support/VirtualDisplay.hpp"

#include <X11/XKBlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>

namespace quelvo::test
{

namespace
{

// Steps to allow per typed character: key down, text and key up may each take a UI frame.
const int scStepsPerCharacter = 3;

/// Decodes UTF-8 into code points; a malformed byte stands for itself.
std::vector<std::uint32_t> decodeUtf8(const std::string& text)
{
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 1;
        // A stray continuation byte, or a lead whose sequence would run past the end, is passed on
        // as its own value, and decoding resumes at the next byte.
        if (length == 1 || i + static_cast<std::size_t>(length) > text.size())
        {
            points.push_back(lead);
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead: for C3 A9, C3 & 1F gives 3, and 3 << 6 |
        // 29 gives E9, which is é.
        std::uint32_t point = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            point = (point << 6) |
                    (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

// Latin-1 symbols equal their code points; other characters use X's Unicode range, so U+20AC
// becomes 0x010020AC. Line feed and carriage return each become Return, so a CR LF pair types two.
KeySym keySymForCodePoint(std::uint32_t point)
{
    if (point == '\n' || point == '\r')
        return XK_Return;
    if (point == '\t')
        return XK_Tab;
    if ((point >= 0x20 && point <= 0x7E) || (point >= 0xA0 && point <= 0xFF))
        return point;
    return 0x01000000 + point;
}

} // namespace

void ProgramRun::moveMouse(int x, int y) const
{
    sendMouseMove(x, y);
    settle();
}

// XTest moves the pointer in screen coordinates, hence the conversion. Without the flush the
// request could stay in Xlib's buffer, as nothing here settles.
void ProgramRun::sendMouseMove(int x, int y) const
{
    requireWindow();
    const sf::Vector2i screen = toScreen(x, y);
    XTestFakeMotionEvent(mDisplay->display(), -1, screen.x, screen.y, CurrentTime);
    mDisplay->flush();
}

void ProgramRun::mouseDown(int button) const
{
    requireWindow();
    XTestFakeButtonEvent(mDisplay->display(), static_cast<unsigned>(button), True, CurrentTime);
    settle();
}

void ProgramRun::mouseUp(int button) const
{
    sendMouseUp(button);
    settle();
}

void ProgramRun::sendMouseUp(int button) const
{
    requireWindow();
    XTestFakeButtonEvent(mDisplay->display(), static_cast<unsigned>(button), False, CurrentTime);
    mDisplay->flush();
}

void ProgramRun::click(int x, int y, int button) const
{
    moveMouse(x, y);
    mouseDown(button);
    mouseUp(button);
}

// X reports wheel turns as presses of button 4 (up) and 5 (down), so -3 sends three pairs of
// button 5, settling after each. Zero only moves the pointer.
void ProgramRun::scroll(int x, int y, int clicks) const
{
    moveMouse(x, y);
    const unsigned button = clicks > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(clicks); ++i)
    {
        XTestFakeButtonEvent(mDisplay->display(), button, True, CurrentTime);
        XTestFakeButtonEvent(mDisplay->display(), button, False, CurrentTime);
        settle();
    }
}

namespace
{

/// A key code and whether shift must be held for `symbol`; 0 when the layout lacks it.
std::pair<KeyCode, bool> findKey(Display* display, KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0)
        return {0, false};
    // Only the plain and shifted levels of the first group are accepted. A symbol reached another
    // way, such as with AltGr, counts as missing.
    if (XkbKeycodeToKeysym(display, code, 0, 0) == symbol)
        return {code, false};
    if (XkbKeycodeToKeysym(display, code, 0, 1) == symbol)
        return {code, true};
    return {0, false};
}

/// A key code with no symbols, which can be bound to a missing character; 0 when none.
KeyCode spareKeyCode(Display* display)
{
    int low = 0, high = 0;
    XDisplayKeycodes(display, &low, &high);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
    KeyCode spare = 0;
    for (int code = high; code >= low && spare == 0 && map != nullptr; --code)
    {
        // The mapping is a flat table with perCode symbols per key: with low 8 and perCode 7, code
        // 10 starts at index 14.
        const KeySym* symbols = map + (code - low) * perCode;
        if (std::all_of(symbols, symbols + perCode, [](KeySym s) { return s == NoSymbol; }))
            spare = static_cast<KeyCode>(code);
    }
    if (map != nullptr)
        XFree(map);
    return spare;
}

KeySym parseKeyName(const std::string& name)
{
    static const std::map<std::string, std::string> aliases = {
        {"ctrl", "Control_L"}, {"control", "Control_L"},   {"shift", "Shift_L"},
        {"alt", "Alt_L"},      {"super", "Super_L"},       {"enter", "Return"},
        {"esc", "Escape"},     {"backspace", "BackSpace"}, {"del", "Delete"}};
    const auto alias = aliases.find(name);
    // Aliases are case sensitive; a name without one must be an X key symbol name, such as Return
    // or Left.
    const std::string symbolName = alias == aliases.end() ? name : alias->second;
    const KeySym symbol = XStringToKeysym(symbolName.c_str());
    if (symbol == NoSymbol)
        throw std::runtime_error("unknown key name '" + name + "'");
    return symbol;
}

} // namespace

// Leaves the key down until keyUp gets the same name. Shift is not added for a symbol on the
// shifted level, as pressKey does.
void ProgramRun::keyDown(const std::string& name) const
{
    requireWindow();
    Display* display = mDisplay->display();
    const KeyCode code = XKeysymToKeycode(display, parseKeyName(name));
    if (code == 0)
        throw std::runtime_error("the keyboard has no key '" + name + "'");
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    settle();
}

void ProgramRun::keyUp(const std::string& name) const
{
    requireWindow();
    Display* display = mDisplay->display();
    const KeyCode code = XKeysymToKeycode(display, parseKeyName(name));
    if (code == 0)
        throw std::runtime_error("the keyboard has no key '" + name + "'");
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    settle();
}

void ProgramRun::pressKey(const std::string& combination) const
{
    requireWindow();
    Display* display = mDisplay->display();
    std::vector<KeyCode> held;
    std::stringstream parts(combination);
    std::string part;
    std::vector<std::string> names;
    while (std::getline(parts, part, '+'))
        names.push_back(part);
    if (names.empty() || names.back().empty())
        throw std::runtime_error("no key in '" + combination + "'");
    // Every name is resolved before the first event goes out, so an unknown one throws without
    // leaving a modifier held.
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
    {
        const KeyCode code = XKeysymToKeycode(display, parseKeyName(names[i]));
        if (code == 0)
            throw std::runtime_error("the keyboard has no key '" + names[i] + "'");
        held.push_back(code);
    }
    const auto [code, shifted] = findKey(display, parseKeyName(names.back()));
    if (code == 0)
        throw std::runtime_error("the keyboard has no key '" + names.back() + "'");
    // Shift joins the modifiers when the layout needs it: on a US layout, "plus" presses shift and
    // the equals key.
    if (shifted)
        held.push_back(XKeysymToKeycode(display, XK_Shift_L));
    for (const KeyCode modifier : held)
        XTestFakeKeyEvent(display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    // Held across a fixed step: key state read per step must see it down.
    settle();
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display, *it, False, CurrentTime);
    settle();
}

void ProgramRun::typeText(const std::string& text) const
{
    requireWindow();
    Display* display = mDisplay->display();
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    KeyCode spare = 0;
    for (const std::uint32_t point : decodeUtf8(text))
    {
        const KeySym symbol = keySymForCodePoint(point);
        if (symbol == XK_Return)
        {
            pressKey("Return");
            continue;
        }
        auto [code, shifted] = findKey(display, symbol);
        if (code == 0)
        {
            // Searched for once, at the first missing character, then bound again for each later
            // one.
            if (spare == 0)
                spare = spareKeyCode(display);
            if (spare == 0)
                throw std::runtime_error("no spare key code to type a character with");
            // Both levels get the symbol, so shift makes no difference. The sync makes the server
            // apply the new map before the key press.
            KeySym both[2] = {symbol, symbol};
            XChangeKeyboardMapping(display, spare, 2, both, 1);
            XSync(display, False);
            code = spare;
            shifted = false;
        }
        if (shifted)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XSync(display, False);
        // SFML takes a release and a later press of the same key with the same server time
        // (milliseconds) anywhere in its queue for auto-repeat and drops the release, so no key
        // event may share its millisecond with the next character's.
        sleepFor(Milliseconds(2));
        // Xlib takes a new key map as soon as it reads it, ahead of the key events queued
        // before it: the program must be past this key before the spare code is bound again.
        if (code == spare)
            settle();
    }
    if (spare != 0)
    {
        // Give the spare key code back empty, as found.
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(display, spare, 2, none, 1);
    }
    // Counts code points, not bytes: "é" is two bytes but one character, so it allows 3 steps.
    settle(scStepsPerCharacter * static_cast<int>(decodeUtf8(text).size()));
}

// Asks for the close as a window manager does, so the program runs its own close handling and may
// decline. Without a window or display it returns false and sends nothing.
bool ProgramRun::requestClose() const
{
    if (mWindow == 0 || !mDisplay)
        return false;
    Display* display = mDisplay->display();
    // The window may vanish before the message reaches it, which raises an X error.
    return trapXErrors(display,
                       [&]
                       {
                           XEvent event{};
                           event.xclient.type = ClientMessage;
                           event.xclient.window = mWindow;
                           event.xclient.message_type = mDisplay->atom("WM_PROTOCOLS");
                           event.xclient.format = 32;
                           event.xclient.data.l[0] =
                               static_cast<long>(mDisplay->atom("WM_DELETE_WINDOW"));
                           event.xclient.data.l[1] = CurrentTime;
                           // With an empty event mask, the server delivers the event to the client
                           // that created the window.
                           XSendEvent(display, mWindow, False, NoEventMask, &event);
                       });
}

} // namespace quelvo::test
