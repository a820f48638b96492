/*
 * Encodes a run of equally sized images into one animated WebP held in memory. encodeWebp checks
 * the input before it sets up the encoder and one lossless configuration, adds the frames in order
 * with their start times, then closes the last frame and assembles the result. Failures are
 * thrown, and the two small deleters release the libwebp objects on those paths too.
 */
#include "animator/export/WebpExport.hpp"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace quelvo
{

namespace
{

// The largest side a WebP can describe.
constexpr unsigned int scMaxWebpSide = 16383;

struct EncoderDeleter
{
    void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

// Frees the pixel memory the picture holds, not the WebPPicture itself, which lives on the stack.
struct PictureFreer
{
    void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};

} // namespace

std::string encodeWebp(const std::vector<sf::Image>& frames, const std::vector<int>& delaysMs,
                       bool loop)
{
    if (frames.empty() || delaysMs.size() != frames.size())
        throw std::runtime_error("nothing to export");
    const sf::Vector2u size = frames.front().getSize();
    if (size.x == 0 || size.y == 0)
        throw std::runtime_error("the frames are empty");
    if (size.x > scMaxWebpSide || size.y > scMaxWebpSide)
        throw std::runtime_error("the frames are larger than a WebP can be (16383 pixels)");
    for (const sf::Image& frame : frames)
    {
        if (frame.getSize() != size)
            throw std::runtime_error("the frames differ in size");
    }

    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options))
        throw std::runtime_error("the WebP library does not match its headers");
    // A loop count of 0 repeats forever, 1 plays once.
    options.anim_params.loop_count = loop ? 0 : 1;
    options.anim_params.bgcolor = 0x00000000;
    // Only lossless frames: the pixels are the sheet's.
    options.allow_mixed = 0;
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    std::unique_ptr<WebPAnimEncoder, EncoderDeleter> encoder(
        WebPAnimEncoderNew(width, height, &options));
    if (!encoder)
        throw std::runtime_error("cannot start the WebP (out of memory)");

    WebPConfig config;
    if (!WebPConfigInit(&config))
        throw std::runtime_error("the WebP library does not match its headers");
    config.lossless = 1;
    // The colour under fully transparent pixels is kept too, so that a
    // frame read back is the frame written.
    config.exact = 1;
    // In lossless mode method and quality set how hard the encoder tries, trading time for size;
    // they cost no detail.
    config.method = 4;
    config.quality = 75.f;
    if (!WebPValidateConfig(&config))
        throw std::runtime_error("the WebP settings are refused");

    // The encoder takes start times, not durations: delays of 100, 50 and 80 put the frames at 0,
    // 100 and 150 and the end at 230.
    int timestamp = 0;
    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        WebPPicture picture;
        if (!WebPPictureInit(&picture))
            throw std::runtime_error("the WebP library does not match its headers");
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        // Frees the pixels at the end of each round, and also when a call below throws.
        std::unique_ptr<WebPPicture, PictureFreer> held(&picture);
        if (!WebPPictureImportRGBA(&picture, frames[f].getPixelsPtr(), width * 4))
            throw std::runtime_error("cannot take a frame (out of memory)");
        if (!WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config))
            throw std::runtime_error(std::string("cannot encode a frame: ") +
                                     WebPAnimEncoderGetError(encoder.get()));
        // A negative delay counts as 0, as timestamps must not go backwards.
        timestamp += std::max(delaysMs[f], 0);
    }
    // The last frame's end: a lone frame of no delay still needs one.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, std::max(timestamp, 1), nullptr))
        throw std::runtime_error(std::string("cannot finish the WebP: ") +
                                 WebPAnimEncoderGetError(encoder.get()));
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data))
        throw std::runtime_error(std::string("cannot finish the WebP: ") +
                                 WebPAnimEncoderGetError(encoder.get()));
    // The bytes are copied out before the clear below frees them; the explicit size keeps zero
    // bytes from ending the string.
    std::string bytes(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    return bytes;
}

} // namespace quelvo
