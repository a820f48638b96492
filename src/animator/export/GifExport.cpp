/*
 * Draws frames of a sheet as enlarged pictures, turns their times into hundredths of a second and
 * encodes both as a GIF. encodeGif needs one delay for each picture and pictures of one size,
 * which exportFrame gives when its calls share an area that holds every frame. One palette is
 * built over all the pictures before the first is written, and giflib appends its output to a
 * string. The target file is therefore replaced only once the whole GIF exists.
 */
#include "animator/export/GifExport.hpp"

#include "animator/export/GifPalette.hpp"
#include "animator/model/PoseClock.hpp"
#include "framework/AtomicFile.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace quelvo
{

namespace
{

// The largest side a GIF can describe.
constexpr unsigned int scMaxGifSide = 65535;

// Adding 127 before the division rounds to the nearest value. With 200 over 100 at alpha 128 the
// sum is 25600 + 12700 + 127 = 38427, which gives 150. Alpha 255 gives `over` exactly and alpha 0
// gives `under`.
sf::Uint8 blend(sf::Uint8 over, sf::Uint8 under, sf::Uint8 alpha)
{
    return static_cast<sf::Uint8>((over * alpha + under * (255 - alpha) + 127) / 255);
}

// What giflib said, or what failed without a code.
[[noreturn]] void gifFailed(const char* what, int error)
{
    // GifErrorString returns null for a code it does not know, and a null pointer must not be
    // added to a string.
    const char* reason = GifErrorString(error);
    throw std::runtime_error(std::string(what) + ": " + (reason ? reason : "unknown error"));
}

// Closes the GIF when encodeGif is left by an exception. The result of closing is dropped, since
// an earlier error is already being reported.
struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct MapFreer
{
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// The output callback for giflib: UserData is the string given to EGifOpen. Returning `length`
// tells giflib that the bytes were taken; 0 makes it report a failed write.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    if (gif == nullptr || gif->UserData == nullptr || length < 0)
        return 0;
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return length;
}

// The palette as giflib wants it: a power of two of at least 2 entries.
std::unique_ptr<ColorMapObject, MapFreer> colorMapOf(const GifPalette& palette)
{
    // Four colours and a transparent entry make 5, so the map gets 8 entries. Those past the
    // colours, the transparent one among them, stay black.
    int entries = 2;
    while (static_cast<std::size_t>(entries) < palette.size())
        entries *= 2;
    std::vector<GifColorType> colors(static_cast<std::size_t>(entries), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.colors().size(); ++i)
        colors[i] = {palette.colors()[i].r, palette.colors()[i].g, palette.colors()[i].b};
    std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(entries, colors.data()));
    if (!map)
        throw std::runtime_error("cannot make the GIF palette");
    return map;
}

void check(int result, const char* what, GifFileType* gif)
{
    if (result != GIF_OK)
        gifFailed(what, gif->Error);
}

} // namespace

sf::Image exportFrame(const sf::Image& sheet, const FrameRect& frame, const GifLook& look,
                      sf::Vector2i area)
{
    const unsigned int zoom = static_cast<unsigned int>(std::max(look.zoom, 1));
    // The 0 keeps a negative size from turning into a huge unsigned one in the casts below.
    const int wholeWidth = std::max({frame.size.x, area.x, 0});
    const int wholeHeight = std::max({frame.size.y, area.y, 0});
    const auto width = static_cast<unsigned int>(wholeWidth);
    const auto height = static_cast<unsigned int>(wholeHeight);
    const sf::Color clear = look.background.value_or(sf::Color::Transparent);
    sf::Image picture;
    picture.create(width * zoom, height * zoom, clear);
    // Where the whole frame starts: centred as the canvas centres it.
    const long long left = wholeWidth / 2 - std::max(frame.size.x, 0) / 2;
    // Each half is rounded down by itself: a frame 4 high in a picture 7 high starts at 3 - 2 = 1.
    const long long top = wholeHeight / 2 - std::max(frame.size.y, 0) / 2;
    const sf::Vector2i upright = frame.upright();
    const sf::Vector2u sheetSize = sheet.getSize();
    for (int uy = 0; uy < upright.y; ++uy)
    {
        for (int ux = 0; ux < upright.x; ++ux)
        {
            // The sheet holds a rotated frame turned a quarter clockwise.
            const long long sx = static_cast<long long>(frame.source.left) +
                                 (frame.rotated ? frame.source.width - 1 - uy : ux);
            // For a rotated frame the upright column runs down the sheet and the upright row runs
            // leftwards. With a source 10 wide, upright pixel (2, 3) is read 6 to the right of the
            // source's left edge and 2 below its top.
            const long long sy =
                static_cast<long long>(frame.source.top) + (frame.rotated ? ux : uy);
            // getPixel does not check its coordinates, so a pixel outside the sheet is skipped
            // here and keeps the clear colour.
            if (sx < 0 || sy < 0 || sx >= sheetSize.x || sy >= sheetSize.y)
                continue;
            // Mirrored in place, about the whole frame.
            long long fx = frame.offset.x + ux;
            long long fy = frame.offset.y + uy;
            // The mirror uses the whole size, so the trim margin changes sides too: in a frame 10
            // wide, a pixel at 2 moves to 7.
            if (look.flipHorizontal)
                fx = frame.size.x - 1 - fx;
            if (look.flipVertical)
                fy = frame.size.y - 1 - fy;
            const long long tx = left + fx;
            const long long ty = top + fy;
            if (tx < 0 || ty < 0 || tx >= wholeWidth || ty >= wholeHeight)
                continue;
            sf::Color color =
                sheet.getPixel(static_cast<unsigned int>(sx), static_cast<unsigned int>(sy));
            // The blended colour is opaque. Without a background the sheet's alpha is kept, and
            // the encoder decides what counts as transparent.
            if (look.background)
                color =
                    sf::Color(blend(color.r, clear.r, color.a), blend(color.g, clear.g, color.a),
                              blend(color.b, clear.b, color.a));
            for (unsigned int dy = 0; dy < zoom; ++dy)
                for (unsigned int dx = 0; dx < zoom; ++dx)
                    picture.setPixel(static_cast<unsigned int>(tx) * zoom + dx,
                                     static_cast<unsigned int>(ty) * zoom + dy, color);
        }
    }
    return picture;
}

std::vector<int> gifDelays(std::size_t count, int frameSpeed)
{
    // Speed 0 has to leave before the division below.
    if (frameSpeed == 0)
        return std::vector<int>(count, 0);
    const double speed = frameSpeed < 0 ? scUpdatesPerSecond : frameSpeed;
    return gifDelaysOf(std::vector<double>(count, 1.0 / speed));
}

std::vector<int> gifDelaysOf(const std::vector<double>& seconds)
{
    // Each frame ends at the sum of the times before it and its own; the
    // delays are the steps between those end times in whole hundredths, so
    // no rounding piles up.
    std::vector<int> delays(seconds.size(), 0);
    // Four frames of 1/6 second end at 17, 33, 50 and 67 hundredths, so their delays are 17, 16,
    // 17 and 17.
    double end = 0.0;
    long long before = 0;
    for (std::size_t i = 0; i < seconds.size(); ++i)
    {
        end += seconds[i];
        const auto rounded = std::llround(end * 100.0);
        // A GIF stores a delay in 16 bits, hence the upper limit. `before` takes the unclamped
        // end, so a shortened delay does not shift the frames after it.
        delays[i] = static_cast<int>(std::clamp<long long>(rounded - before, 0, 65535));
        before = rounded;
    }
    return delays;
}

std::string encodeGif(const std::vector<sf::Image>& frames, const std::vector<int>& delays,
                      bool loop)
{
    if (frames.empty() || delays.size() != frames.size())
        throw std::runtime_error("nothing to export");
    const sf::Vector2u size = frames.front().getSize();
    if (size.x == 0 || size.y == 0)
        throw std::runtime_error("the frames are empty");
    if (size.x > scMaxGifSide || size.y > scMaxGifSide)
        throw std::runtime_error("the frames are larger than a GIF can be (65535 pixels)");
    for (const sf::Image& frame : frames)
    {
        if (frame.getSize() != size)
            throw std::runtime_error("the frames differ in size");
    }

    // The palette is written once, as the global one, so an index means the same colour in each
    // frame.
    const GifPalette palette(frames);
    const auto map = colorMapOf(palette);
    std::string bytes;
    int error = 0;
    // `bytes` is declared before `gif` and so outlives it: closing the GIF, even during an
    // exception, still appends to the string.
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&bytes, appendBytes, &error));
    if (!gif)
        gifFailed("cannot start the GIF", error);
    // Transparency, delays and the loop extension belong to GIF89. The version has to be set
    // before the screen is written, because the header goes out with it.
    EGifSetGifVersion(gif.get(), true);
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    check(EGifPutScreenDesc(gif.get(), width, height, map->BitsPerPixel, 0, map.get()),
          "cannot write the GIF's screen", gif.get());
    if (loop)
    {
        // The application extension that makes viewers repeat: count 0 is
        // forever.
        const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        const GifByteType repeat[] = {1, 0, 0};
        check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE), "cannot write the loop",
              gif.get());
        check(EGifPutExtensionBlock(gif.get(), sizeof(name), name), "cannot write the loop",
              gif.get());
        check(EGifPutExtensionBlock(gif.get(), sizeof(repeat), repeat), "cannot write the loop",
              gif.get());
        check(EGifPutExtensionTrailer(gif.get()), "cannot write the loop", gif.get());
    }

    std::vector<GifPixelType> line(size.x);
    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        GraphicsControlBlock control;
        // With transparent pixels the frame's area must be cleared, or the previous picture would
        // show through the next. Without them each frame covers the last one completely.
        control.DisposalMode =
            palette.transparentIndex() >= 0 ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = std::clamp(delays[f], 0, 65535);
        control.TransparentColor =
            palette.transparentIndex() >= 0 ? palette.transparentIndex() : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        // A control block applies to the image that follows it, so it is written before the image
        // descriptor.
        const std::size_t length = EGifGCBToExtension(&control, extension);
        check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                               extension),
              "cannot write a frame's delay", gif.get());
        // The null map makes the frame use the global palette.
        check(EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr),
              "cannot write a frame", gif.get());
        const sf::Uint8* pixels = frames[f].getPixelsPtr();
        for (unsigned int y = 0; y < size.y; ++y)
        {
            for (unsigned int x = 0; x < size.x; ++x)
            {
                const sf::Uint8* p = pixels + (std::size_t{y} * size.x + x) * 4;
                line[x] = palette.indexOf(sf::Color(p[0], p[1], p[2], p[3]));
            }
            check(EGifPutLine(gif.get(), line.data(), width), "cannot write a frame", gif.get());
        }
    }
    // EGifCloseFile frees the object, so the pointer is released first; otherwise the deleter
    // would close it again. Closing also writes the GIF's trailer, so `bytes` is complete only
    // after this call.
    GifFileType* done = gif.release();
    if (EGifCloseFile(done, &error) != GIF_OK)
        gifFailed("cannot finish the GIF", error);
    return bytes;
}

void writeGif(const std::string& path, const std::vector<sf::Image>& frames,
              const std::vector<int>& delays, bool loop)
{
    replaceFile(path, encodeGif(frames, delays, loop));
}

} // namespace quelvo
