#include "support/ProgramHarness.hpp"
#include "support/VirtualDisplay.hpp"

#include <algorithm>
#include <stdexcept>

namespace quelvo::test
{

namespace fs = std::filesystem;

namespace
{

const Milliseconds scSettleTimeout(10000);
// How long a redraw's second frame is waited for after its first: frames drawn back to back
// may be reported as one (VirtualDisplay::waitForFrames).
const Milliseconds scSecondFrameWithin(300);
// A fixed step of the program (1/60 s, rounded up), and a margin for the first one.
const Milliseconds scStepTime(17);
const Milliseconds scStepMargin(23);

} // namespace

bool ProgramRun::waitForWindow(Milliseconds timeout)
{
    if (!mDisplay || mPid <= 0)
        return false;
    Window window = mWindow;
    const bool placed = waitFor(
        [&]
        {
            if (!running())
                return true;
            if (window == 0)
                window = mDisplay->findWindow(mOptions.windowTitle, mPid);
            if (window == 0)
                return false;
            const std::optional<XWindowAttributes> state = mDisplay->attributes(window);
            if (!state)
            {
                window = 0;
                return false;
            }
            // A window manager places what it frames: only an unframed window is moved.
            const bool framed = mDisplay->parent(window) != mDisplay->root();
            if (!framed && (state->x != 0 || state->y != 0))
            {
                XMoveWindow(mDisplay->display(), window, 0, 0);
                mDisplay->flush();
                return false;
            }
            return state->map_state == IsViewable;
        },
        timeout);
    if (!placed || !running() || window == 0)
        return false;
    mWindow = window;
    mDisplay->watchDrawing(mWindow);
    trapXErrors(
        mDisplay->display(),
        [&] { XSetInputFocus(mDisplay->display(), mWindow, RevertToPointerRoot, CurrentTime); });
    // Let the program see the move and the focus before the first input.
    redraws(scSettleTimeout);
    return true;
}

void ProgramRun::requireWindow() const
{
    if (mWindow == 0 || !mDisplay)
        throw std::runtime_error("no window yet: call waitForWindow() first");
}

sf::Vector2i ProgramRun::windowPosition() const
{
    requireWindow();
    Window child = 0;
    int x = 0, y = 0;
    trapXErrors(mDisplay->display(),
                [&] {
                    XTranslateCoordinates(mDisplay->display(), mWindow, mDisplay->root(), 0, 0, &x,
                                          &y, &child);
                });
    return {x, y};
}

sf::Vector2u ProgramRun::windowSize() const
{
    requireWindow();
    const std::optional<XWindowAttributes> state = mDisplay->attributes(mWindow);
    if (!state)
        return {0, 0};
    return {static_cast<unsigned>(state->width), static_cast<unsigned>(state->height)};
}

sf::Vector2i ProgramRun::toScreen(int x, int y) const
{
    const sf::Vector2i origin = windowPosition();
    return {origin.x + x, origin.y + y};
}

std::string ProgramRun::title() const
{
    requireWindow();
    return mDisplay->title(mWindow);
}

bool ProgramRun::waitForTitle(const std::string& text, Milliseconds timeout) const
{
    return waitFor([&] { return title() == text; }, timeout);
}

sf::Image ProgramRun::capture() const
{
    requireWindow();
    const sf::Vector2u size = windowSize();
    return capture(sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)));
}

sf::Color ProgramRun::pixel(int x, int y) const
{
    return capture(sf::IntRect(x, y, 1, 1)).getPixel(0, 0);
}

sf::Image ProgramRun::capture(const sf::IntRect& region) const
{
    requireWindow();
    Display* display = mDisplay->display();
    const sf::Vector2u size(static_cast<unsigned>(std::max(region.width, 0)),
                            static_cast<unsigned>(std::max(region.height, 0)));
    XImage* shot = nullptr;
    if (size.x > 0 && size.y > 0)
        trapXErrors(display,
                    [&]
                    {
                        shot = XGetImage(display, mWindow, region.left, region.top, size.x, size.y,
                                         AllPlanes, ZPixmap);
                    });
    if (shot == nullptr)
    {
        if (shot != nullptr)
            XDestroyImage(shot);
        throw std::runtime_error("cannot read the window's content");
    }
    const auto channel = [](unsigned long pixel, unsigned long mask) -> sf::Uint8
    {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const unsigned long maximum = mask >> shift;
        return static_cast<sf::Uint8>(((pixel & mask) >> shift) * 255 / maximum);
    };
    std::vector<sf::Uint8> rgba(static_cast<std::size_t>(size.x) * size.y * 4);
    const bool plain = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst &&
                       shot->red_mask == 0xFF0000 && shot->green_mask == 0xFF00 &&
                       shot->blue_mask == 0xFF;
    for (unsigned y = 0; y < size.y; ++y)
    {
        const auto* row =
            reinterpret_cast<const unsigned char*>(shot->data) +
            static_cast<std::size_t>(y) * static_cast<std::size_t>(shot->bytes_per_line);
        for (unsigned x = 0; x < size.x; ++x)
        {
            sf::Uint8* out = &rgba[(static_cast<std::size_t>(y) * size.x + x) * 4];
            if (plain)
            {
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 0];
            }
            else
            {
                const unsigned long pixel =
                    XGetPixel(shot, static_cast<int>(x), static_cast<int>(y));
                out[0] = channel(pixel, shot->red_mask);
                out[1] = channel(pixel, shot->green_mask);
                out[2] = channel(pixel, shot->blue_mask);
            }
            out[3] = 255;
        }
    }
    XDestroyImage(shot);
    sf::Image image;
    image.create(size.x, size.y, rgba.data());
    return image;
}

bool ProgramRun::saveCapture(const fs::path& file) const
{
    try
    {
        return capture().saveToFile(file.string());
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool ProgramRun::waitForFrames(int count, Milliseconds timeout) const
{
    requireWindow();
    return mDisplay->waitForFrames(count, timeout, [this] { return alive(); });
}

void ProgramRun::settle(int steps) const
{
    requireWindow();
    mDisplay->flush();
    // Steps only run as time accrues: once `steps` steps' time has passed, a loop iteration that
    // begins after it has run them all. The program draws only when its picture changes, so the
    // window is then exposed, which it answers with a few frames drawn in the steps after; the
    // first frame seen may belong to an iteration already under way, hence two. A program that
    // does not draw costs the timeout only.
    sleepFor(scStepTime * std::max(steps, 1) + scStepMargin);
    redraws(scSettleTimeout);
}

bool ProgramRun::redraws(Milliseconds timeout) const
{
    requireWindow();
    const Window window = mWindow;
    const sf::Vector2u size = windowSize();
    return mDisplay->waitForFrames(
        2, timeout, [this] { return alive(); },
        [this, window, size] { mDisplay->expose(window, size); }, scSecondFrameWithin);
}

bool ProgramRun::waitForFramesAfter(const std::function<void()>& cause, int count,
                                    Milliseconds timeout) const
{
    requireWindow();
    return mDisplay->waitForFrames(
        count, timeout, [this] { return alive(); }, cause);
}

int ProgramRun::countFrames(Milliseconds period) const
{
    requireWindow();
    return mDisplay->countFrames(period);
}

} // namespace quelvo::test
