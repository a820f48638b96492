#pragma once

// Reads a GIF back with giflib, frame by frame as a viewer shows it, for the tests of the export.

#include <SFML/Graphics/Image.hpp>
#include <gif_lib.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace quelvo::test
{

struct GifContents
{
    /// Each frame's pixels as stored (transparent pixels with alpha 0).
    std::vector<sf::Image> frames;
    /// Each frame's delay in hundredths of a second.
    std::vector<int> delays;
    /// True when the NETSCAPE2.0 extension asks for endless repetition.
    bool loopsForever = false;
    int colorCount = 0;
};

/// The GIF at `path`, or nothing when giflib cannot read it.
inline std::optional<GifContents> readGif(const std::string& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr)
        return std::nullopt;
    std::optional<GifContents> contents;
    if (DGifSlurp(gif) == GIF_OK)
    {
        contents.emplace();
        for (int i = 0; i < gif->ImageCount; ++i)
        {
            const SavedImage& saved = gif->SavedImages[i];
            const ColorMapObject* map =
                saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
            GraphicsControlBlock control{};
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            DGifSavedExtensionToGCB(gif, i, &control);
            sf::Image frame;
            frame.create(static_cast<unsigned>(gif->SWidth), static_cast<unsigned>(gif->SHeight),
                         sf::Color::Transparent);
            for (int y = 0; y < saved.ImageDesc.Height; ++y)
                for (int x = 0; x < saved.ImageDesc.Width; ++x)
                {
                    const int index = saved.RasterBits[y * saved.ImageDesc.Width + x];
                    if (index == control.TransparentColor || map == nullptr ||
                        index >= map->ColorCount)
                        continue;
                    const GifColorType c = map->Colors[index];
                    frame.setPixel(static_cast<unsigned>(saved.ImageDesc.Left + x),
                                   static_cast<unsigned>(saved.ImageDesc.Top + y),
                                   sf::Color(c.Red, c.Green, c.Blue));
                }
            contents->frames.push_back(frame);
            contents->delays.push_back(control.DelayTime);
            for (int e = 0; e < saved.ExtensionBlockCount; ++e)
            {
                const ExtensionBlock& block = saved.ExtensionBlocks[e];
                if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                    std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 &&
                    e + 1 < saved.ExtensionBlockCount)
                {
                    const ExtensionBlock& data = saved.ExtensionBlocks[e + 1];
                    contents->loopsForever = data.ByteCount == 3 && data.Bytes[0] == 1 &&
                                             data.Bytes[1] == 0 && data.Bytes[2] == 0;
                }
            }
        }
        contents->colorCount = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    }
    DGifCloseFile(gif, &error);
    return contents;
}

} // namespace quelvo::test
