#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quelvo::sheetFiles
{

// The rules of the sheet browser that need no file system: which names are
// sheets, and which image headers and file sizes may become a sheet.

/// The extensions that make a name a sheet, as filter text.
constexpr const char* scSheetExtensions = ".png,.jpg,.bmp";

/// The sheet names among `names`: sorted in byte order, each once, those
/// that pass the extension filter.
std::vector<std::string> sheetNames(std::vector<std::string> names);

/// What the image header read before the file promises.
struct Header
{
    std::int64_t width; ///< as read; a BMP stored top-down has a negative height
    std::int64_t height;
};

/// Why an image of `header` cannot become a sheet: it has more pixels than
/// a texture of `maxTextureSide` pixels a side holds (any side may be longer:
/// a sheet is held in tiles); or an empty text when it can.
std::string headerRefusal(const Header& header, std::uint64_t maxTextureSide);

/// The most bytes worth reading for an image of `header`: what its pixels
/// may take with metadata, never more than the largest texture takes.
std::uint64_t readLimit(const Header& header, std::uint64_t maxTextureSide);

/// Why `fileBytes` bytes of an image of `header` cannot be what they claim
/// (more than the read limit, or too few to decode into that many pixels),
/// or an empty text.
std::string sizeRefusal(const Header& header, std::uint64_t fileBytes,
                        std::uint64_t maxTextureSide);

} // namespace quelvo::sheetFiles
