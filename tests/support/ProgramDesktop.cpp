// What a desktop does to the program's window besides input: a window manager's resize and
// maximise, a file manager's drag and drop.
#include "support/ProgramHarness.hpp"
#include "support/VirtualDisplay.hpp"
#include "support/XConnection.hpp"

#include <X11/Xatom.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace quelvo::test
{

namespace
{

const Milliseconds scDesktopTimeout(10000);

// Reads one 32-bit item of a property. A property that is absent or of another type gives 0, so
// callers take 0 as "not set".
long readLongProperty(Display* display, Window window, Atom property, Atom type)
{
    long value = 0;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actual, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr)
    {
        // Xlib hands out format 32 data as an array of long, even where long has 64 bits.
        if (format == 32 && count == 1)
            value = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return value;
}

// `to` receives the message while `about` is the window named in it; the two differ when a drop
// target uses a proxy.
void sendClient(Display* display, Window to, Window about, Atom type, const long (&data)[5])
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = about;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    // With an empty event mask the server delivers to the client that created `to`, whatever
    // events it selected.
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

// A connection of the source's own, so that its selection requests and the target's answers
// never mix with the harness's events.
using SourceConnection = XConnection;

} // namespace

// Returns the size the window ends up with, which need not be the one asked for.
sf::Vector2u ProgramRun::resizeWindow(unsigned width, unsigned height) const
{
    requireWindow();
    const sf::Vector2u before = windowSize();
    XResizeWindow(mDisplay->display(), mWindow, width, height);
    mDisplay->flush();
    // Waits for a change, not for the requested size, so asking for the present size can use up
    // the whole timeout.
    waitFor([&] { return windowSize() != before; }, scDesktopTimeout);
    // The program may answer with a size of its own: a second change.
    settle(3);
    return windowSize();
}

void ProgramRun::maximizeWindow() const
{
    requireWindow();
    Display* const display = mDisplay->display();
    // Format 32 properties are passed as arrays of long, so the atoms are widened first.
    const long state[2] = {static_cast<long>(mDisplay->atom("_NET_WM_STATE_MAXIMIZED_VERT")),
                           static_cast<long>(mDisplay->atom("_NET_WM_STATE_MAXIMIZED_HORZ"))};
    // Written before the resize, so that the state is already in place when the program learns of
    // its new size.
    XChangeProperty(display, mWindow, mDisplay->atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(state), 2);
    const Screen* screen = DefaultScreenOfDisplay(display);
    XMoveResizeWindow(display, mWindow, 0, 0, static_cast<unsigned>(screen->width),
                      static_cast<unsigned>(screen->height));
    mDisplay->flush();
    const sf::Vector2u full(static_cast<unsigned>(screen->width),
                            static_cast<unsigned>(screen->height));
    if (!waitFor([&] { return windowSize() == full; }, scDesktopTimeout))
        throw std::runtime_error("test: the window did not take the whole screen");
    settle(3);
}

// Plays the source in an XDND drag: Enter and Position go out, the first Status is answered with
// Drop, selection requests get the URIs, and Finished ends it. True means the target reported
// success; no XDND support, a refusal reported in Finished, or the timeout gives false.
bool ProgramRun::dropUris(const std::vector<std::string>& uris, int x, int y) const
{
    requireWindow();
    SourceConnection connection(displayName());
    Display* const display = connection.get();
    const Window root = DefaultRootWindow(display);
    // Never mapped: it serves as the selection's owner and as the address for the target's
    // answers.
    const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = connection.atom("XdndSelection");
    const Atom uriList = connection.atom("text/uri-list");
    const Atom copy = connection.atom("XdndActionCopy");
    // Owned before the first message, as the target may ask for the data once it knows of the
    // drag.
    XSetSelectionOwner(display, selection, source, CurrentTime);

    // The window says it takes drops, and where their messages go.
    const long version = readLongProperty(display, mWindow, connection.atom("XdndAware"), XA_ATOM);
    // The success flag read from XdndFinished below came with version 5. A window without the
    // property reads as 0 and also ends here.
    if (version < 5)
        return false;
    auto target = static_cast<Window>(
        readLongProperty(display, mWindow, connection.atom("XdndProxy"), XA_WINDOW));
    // Without a proxy the messages go to the window itself; with one they go to the proxy but
    // still name mWindow.
    if (target == 0)
        target = mWindow;

    std::string data;
    // The text/uri-list format ends each line with CR LF, the last one too.
    for (const std::string& uri : uris)
        data += uri + "\r\n";
    const sf::Vector2i at = toScreen(x, y);
    // The protocol version sits in the top byte of the second value. Its lowest bit stays clear,
    // which says that the types offered are all in the last three values.
    sendClient(display, target, mWindow, connection.atom("XdndEnter"),
               {static_cast<long>(source), 5L << 24, static_cast<long>(uriList), 0, 0});
    // The pointer position is in root coordinates, packed as x in the upper and y in the lower 16
    // bits: (300, 200) becomes 300 * 65536 + 200 = 19661000.
    sendClient(display, target, mWindow, connection.atom("XdndPosition"),
               {static_cast<long>(source), 0, (static_cast<long>(at.x) << 16) | at.y, CurrentTime,
                static_cast<long>(copy)});

    bool dropped = false;
    const auto deadline = std::chrono::steady_clock::now() + scDesktopTimeout;
    while (std::chrono::steady_clock::now() < deadline)
    {
        // XNextEvent blocks on an empty queue, which would keep the loop from noticing its
        // deadline.
        if (XPending(display) == 0)
        {
            std::this_thread::sleep_for(Milliseconds(5));
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // `dropped` lets one XdndDrop go out; further status messages are ignored.
        if (event.type == ClientMessage &&
            event.xclient.message_type == connection.atom("XdndStatus") && !dropped)
        {
            // Accepted or not, the drop goes: a refusal is the target's to report.
            dropped = true;
            sendClient(display, target, mWindow, connection.atom("XdndDrop"),
                       {static_cast<long>(source), 0, CurrentTime, 0, 0});
        }
        else if (event.type == ClientMessage &&
                 event.xclient.message_type == connection.atom("XdndFinished"))
        {
            XDestroyWindow(display, source);
            XSync(display, False);
            // Bit 0 of the second value is set when the target accepted and carried out the drop.
            return (event.xclient.data.l[1] & 1) != 0;
        }
        else if (event.type == SelectionRequest)
        {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent answer{};
            answer.xselection.type = SelectionNotify;
            answer.xselection.requestor = request.requestor;
            answer.xselection.selection = request.selection;
            answer.xselection.target = request.target;
            answer.xselection.time = request.time;
            // A property of None tells the requestor that the conversion was refused; it stays so
            // for types other than the URI list.
            answer.xselection.property = None;
            if (request.target == uriList && request.property != None)
            {
                // The data has to be on the requestor's window before the notification that
                // announces it.
                XChangeProperty(display, request.requestor, request.property, uriList, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
                answer.xselection.property = request.property;
            }
            // Sent for refusals too, so that the requestor is not left waiting.
            XSendEvent(display, request.requestor, False, NoEventMask, &answer);
            XFlush(display);
        }
    }
    // Reached when no XdndFinished came before the deadline.
    XDestroyWindow(display, source);
    XSync(display, False);
    return false;
}

} // namespace quelvo::test
