#include "animator/files/SheetFiles.hpp"

#include "animator/model/TextFilter.hpp"

#include <algorithm>
#include <cstdlib>

namespace quelvo::sheetFiles
{

namespace
{

// What an image file may hold beyond 8 bytes a pixel: metadata, thumbnails.
constexpr std::uint64_t scMaxMetadataBytes = 32 << 20;

// Deflate packs at most 1032 bytes into one; 1-bit pixels decoded to 4 bytes
// make that about 33,000 decoded bytes per file byte, more than any of the
// graphics library's decoders reaches. A file claiming still more pixels is
// lying, and the decoders would allocate and fill every one of them.
constexpr std::uint64_t scMaxExpansion = 1 << 16;

std::uint64_t magnitude(std::int64_t value)
{
    return static_cast<std::uint64_t>(std::llabs(value));
}

std::string sizeText(const Header& header)
{
    return std::to_string(magnitude(header.width)) + " x " +
           std::to_string(magnitude(header.height)) + " pixels";
}

} // namespace

std::vector<std::string> sheetNames(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const TextFilter extensions(scSheetExtensions);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const std::string& name) { return !extensions.passes(name); }),
                names.end());
    return names;
}

std::string headerRefusal(const Header& header, std::uint64_t maxTextureSide)
{
    // The sheet is held in tiles, so no side is bound by the card; its pixels
    // are bound to what the largest texture would hold, in memory as before.
    if (magnitude(header.width) * magnitude(header.height) > maxTextureSide * maxTextureSide)
    {
        return "is " + sizeText(header) + ", more than the " + std::to_string(maxTextureSide) +
               " x " + std::to_string(maxTextureSide) + " a sheet may hold";
    }
    return "";
}

std::uint64_t readLimit(const Header& header, std::uint64_t maxTextureSide)
{
    // The biggest image a texture can hold, uncompressed, with room for
    // headers: an archive entry claiming gigabytes cannot become a sheet.
    const std::uint64_t largest = maxTextureSide * maxTextureSide * 4 + (1 << 20);
    const std::uint64_t pixels = magnitude(header.width) * magnitude(header.height);
    return std::min(largest, pixels * 8 + scMaxMetadataBytes);
}

std::string sizeRefusal(const Header& header, std::uint64_t fileBytes, std::uint64_t maxTextureSide)
{
    if (fileBytes > readLimit(header, maxTextureSide))
        return "is too large for " + sizeText(header);
    const std::uint64_t pixels = magnitude(header.width) * magnitude(header.height);
    if (pixels * 4 > fileBytes * scMaxExpansion)
        return "is too small for " + sizeText(header);
    return "";
}

} // namespace quelvo::sheetFiles
