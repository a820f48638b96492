/*
 * Receives files dropped on an X11 window by speaking the target side of the XDND protocol over a
 * display connection of its own. XdndEnter records the source and whether it offers a URI list,
 * XdndPosition is answered with a status, and XdndDrop requests the data, which arrives later as a
 * SelectionNotify. finish then reports the outcome to the source and forgets it. All of this
 * happens inside poll, so a drag gets its replies only while poll is called regularly.
 */
#include "framework/DropTarget.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quelvo
{

namespace
{

// The protocol version spoken: 5, the one file managers speak today.
constexpr long scVersion = 5;

::Display* asDisplay(void* display)
{
    return static_cast<::Display*>(display);
}

Atom atom(::Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

// Format 32 means five values held as C longs, even where a long has 64 bits. The flush sends the
// message now instead of leaving it in Xlib's buffer.
void sendClient(::Display* display, Window to, Atom type, const long (&data)[5])
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

// Whether window `source` lists `wanted` among its XdndTypeList.
bool typeListHas(::Display* display, Window source, Atom wanted)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, source, atom(display, "XdndTypeList"), 0, 1024, False, XA_ATOM,
                           &type, &format, &count, &after, &data) != Success ||
        data == nullptr)
        return false;
    bool found = false;
    if (format == 32)
    {
        // Xlib returns format 32 items as longs, so on a 64-bit system each takes 8 bytes; reading
        // them as 32-bit integers would give wrong atoms.
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == wanted;
    }
    XFree(data);
    return found;
}

} // namespace

DropTarget::DropTarget(unsigned long window) : mWindow(window)
{
    // With no window or no display mDisplay stays null, and poll and the destructor then do
    // nothing.
    if (window == 0)
        return;
    ::Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    mDisplay = display;
    // The proxy: messages sent to it reach this connection, not the
    // windowing library's, which would drop them.
    XSetWindowAttributes attributes{};
    // An InputOnly window must have depth 0 and border 0. The value mask is 0 too, so the
    // attributes are not read.
    mProxy = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly,
                           CopyFromParent, 0, &attributes);
    const long version = scVersion;
    XChangeProperty(display, mWindow, atom(display, "XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    const auto proxy = static_cast<long>(mProxy);
    // The proxy also names itself, which is how a source tells a live proxy from a stale window
    // number left in the property.
    for (Window on : {static_cast<Window>(mWindow), static_cast<Window>(mProxy)})
        XChangeProperty(display, on, atom(display, "XdndProxy"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&proxy), 1);
    XFlush(display);
}

DropTarget::~DropTarget()
{
    if (mDisplay == nullptr)
        return;
    ::Display* const display = asDisplay(mDisplay);
    // The window may live on (tests); it must not name a proxy that is gone.
    XDeleteProperty(display, mWindow, atom(display, "XdndProxy"));
    XDeleteProperty(display, mWindow, atom(display, "XdndAware"));
    XDestroyWindow(display, mProxy);
    XCloseDisplay(display);
}

std::optional<std::string> DropTarget::poll()
{
    if (mDisplay == nullptr)
        return std::nullopt;
    ::Display* const display = asDisplay(mDisplay);
    // XNextEvent blocks on an empty queue, so XPending is asked before each call.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        handle(&event);
    }
    std::optional<std::string> dropped = std::move(mDropped);
    // A moved-from optional still counts as holding a value; without the reset the next poll would
    // report another drop.
    mDropped.reset();
    return dropped;
}

void DropTarget::handle(void* any)
{
    ::Display* const display = asDisplay(mDisplay);
    const XEvent& event = *static_cast<XEvent*>(any);
    const Atom uriList = atom(display, "text/uri-list");
    // Only an answer to a pending request is taken. An XdndEnter in between clears the flag, and a
    // late answer is then ignored.
    if (event.type == SelectionNotify && mAwaitingData)
    {
        mAwaitingData = false;
        const XSelectionEvent& selection = event.xselection;
        // None means the source could not supply the data as a URI list.
        if (selection.property == None)
        {
            finish(false);
            return;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // The length counts 4-byte units, so 1 << 20 allows 4 MiB. True deletes the property once
        // it has been read to its end.
        const bool read =
            XGetWindowProperty(display, mProxy, selection.property, 0, 1 << 20, True,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success;
        // Format 8 makes count a number of bytes, which is what the string's length needs.
        if (read && data != nullptr && format == 8)
            mDropped = std::string(reinterpret_cast<const char*>(data), count);
        if (data != nullptr)
            XFree(data);
        finish(mDropped.has_value());
        return;
    }
    if (event.type != ClientMessage || event.xclient.format != 32)
        return;
    const XClientMessageEvent& message = event.xclient;
    // The handled messages carry the source window in their first value; comparing it with mSource
    // ignores messages from a window that did not enter.
    const auto source = static_cast<Window>(message.data.l[0]);
    if (message.message_type == atom(display, "XdndEnter"))
    {
        mSource = source;
        mAwaitingData = false;
        // Bit 0 says the source offers more than three types and lists them in a property.
        // Otherwise the message itself holds up to three, in values 2 to 4.
        if (message.data.l[1] & 1)
            mOffersUris = typeListHas(display, source, uriList);
        else
            mOffersUris = static_cast<Atom>(message.data.l[2]) == uriList ||
                          static_cast<Atom>(message.data.l[3]) == uriList ||
                          static_cast<Atom>(message.data.l[4]) == uriList;
    }
    else if (message.message_type == atom(display, "XdndPosition") && source == mSource)
    {
        // Anywhere on the window takes the drop; asking for every move
        // (bit 1) keeps the source from guessing.
        const long status[5] = {static_cast<long>(mWindow), mOffersUris ? 3L : 2L, 0, 0,
                                mOffersUris ? static_cast<long>(atom(display, "XdndActionCopy"))
                                            : 0L};
        // A source waits for this reply even when refused: flags 3 accept the drop (bit 0) and ask
        // for every move, 2 only asks for moves and names no action.
        sendClient(display, mSource, atom(display, "XdndStatus"), status);
    }
    else if (message.message_type == atom(display, "XdndLeave") && source == mSource)
    {
        mSource = 0;
        mOffersUris = false;
    }
    else if (message.message_type == atom(display, "XdndDrop") && source == mSource)
    {
        if (!mOffersUris)
        {
            // A refused drop must be answered too, or the source would wait for the end of the
            // transfer.
            finish(false);
            return;
        }
        // The conversion is asynchronous: the source writes to the MURVANE_DROP property on
        // mProxy, and the SelectionNotify arrives through a later event. The time passed on is the
        // drop's own, from the message.
        mAwaitingData = true;
        XConvertSelection(display, atom(display, "XdndSelection"), uriList,
                          atom(display, "MURVANE_DROP"), mProxy,
                          static_cast<Time>(message.data.l[2]));
        XFlush(display);
    }
}

// The reply names mWindow, not mProxy, because that is the window the source believes it dropped
// on. Clearing mSource afterwards means the next drag has to begin with its own XdndEnter.
void DropTarget::finish(bool accepted)
{
    ::Display* const display = asDisplay(mDisplay);
    if (mSource != 0)
    {
        const long finished[5] = {
            static_cast<long>(mWindow), accepted ? 1L : 0L,
            accepted ? static_cast<long>(atom(display, "XdndActionCopy")) : 0L, 0, 0};
        sendClient(display, mSource, atom(display, "XdndFinished"), finished);
    }
    mSource = 0;
    mOffersUris = false;
}

} // namespace quelvo
