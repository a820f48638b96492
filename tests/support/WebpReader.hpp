#pragma once

// Reads an animated WebP back with libwebp's demuxer, frame by frame as a
// viewer composes it, for the tests of the export.

#include <SFML/Graphics/Image.hpp>
#include <webp/demux.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace quelvo::test
{

struct WebpContents
{
    /// Each frame as shown, RGBA.
    std::vector<sf::Image> frames;
    /// How long each frame shows, in milliseconds.
    std::vector<int> durations;
    /// 0 repeats forever.
    int loopCount = -1;
};

/// The WebP at `path`, or nothing when libwebp cannot read it.
inline std::optional<WebpContents> readWebp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WebPAnimDecoderOptions options;
    if (bytes.empty() || !WebPAnimDecoderOptionsInit(&options))
        return std::nullopt;
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr)
        return std::nullopt;
    WebPAnimInfo info;
    std::optional<WebpContents> contents;
    if (WebPAnimDecoderGetInfo(decoder, &info))
    {
        contents.emplace();
        contents->loopCount = static_cast<int>(info.loop_count);
        int before = 0;
        while (WebPAnimDecoderHasMoreFrames(decoder))
        {
            uint8_t* pixels = nullptr;
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp))
            {
                contents.reset();
                break;
            }
            sf::Image frame;
            frame.create(info.canvas_width, info.canvas_height, pixels);
            contents->frames.push_back(frame);
            contents->durations.push_back(timestamp - before);
            before = timestamp;
        }
    }
    WebPAnimDecoderDelete(decoder);
    return contents;
}

} // namespace quelvo::test
