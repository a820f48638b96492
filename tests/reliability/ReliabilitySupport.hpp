#pragma once

// Hostile files made byte by byte, and what a test needs to see whether a process stayed within
// bounds: its peak and current memory and its open descriptors.

#include "support/ProgramHarness.hpp"
#include "support/Settings.hpp"
#include "tools/ZipWriter.hpp"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelvo::test
{

// --- bytes ---------------------------------------------------------------------------------

using zip::putLittle;

inline void putBig(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

/// The compression library, looked up at run time: the test program does not link it, and it is
/// always installed, since the graphics library's image formats need it.
class Zlib
{
public:
    using DeflateInit2 = int (*)(z_streamp, int, int, int, int, int, const char*, int);
    using Deflate = int (*)(z_streamp, int);
    using DeflateEnd = int (*)(z_streamp);

    static const Zlib& get()
    {
        static const Zlib library;
        return library;
    }

    DeflateInit2 startDeflate = nullptr;
    Deflate runDeflate = nullptr;
    DeflateEnd endDeflate = nullptr;

private:
    Zlib()
    {
        void* handle = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            throw std::runtime_error("test: cannot load libz.so.1");
        startDeflate = reinterpret_cast<DeflateInit2>(dlsym(handle, "deflateInit2_"));
        runDeflate = reinterpret_cast<Deflate>(dlsym(handle, "deflate"));
        endDeflate = reinterpret_cast<DeflateEnd>(dlsym(handle, "deflateEnd"));
        if (!startDeflate || !runDeflate || !endDeflate)
            throw std::runtime_error("test: libz.so.1 lacks a function");
    }
};

inline std::uint32_t crcOf(const std::string& data)
{
    return zip::crc32(data);
}

/// A deflate stream of `prefix` followed by `zeros` zero bytes, raw (as ZIP entries hold it) or
/// with the zlib wrapper (as PNG holds it); fed in pieces, so hundreds of megabytes cost no
/// memory.
inline std::string deflateStream(const std::string& prefix, std::uint64_t zeros = 0,
                                 bool raw = true)
{
    const Zlib& zlib = Zlib::get();
    z_stream stream{};
    if (zlib.startDeflate(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, raw ? -15 : 15, 9,
                          Z_DEFAULT_STRATEGY, ZLIB_VERSION,
                          static_cast<int>(sizeof(z_stream))) != Z_OK)
        throw std::runtime_error("test: deflateInit2 failed");
    const std::string block(1 << 20, '\0');
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    bool prefixDone = false;
    std::uint64_t left = zeros;
    int flush = Z_NO_FLUSH;
    do
    {
        const std::string* input = &prefix;
        std::uint64_t piece = prefix.size();
        if (prefixDone)
        {
            input = &block;
            piece = std::min<std::uint64_t>(left, block.size());
            left -= piece;
        }
        prefixDone = true;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input->data()));
        stream.avail_in = static_cast<uInt>(piece);
        do
        {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            zlib.runDeflate(&stream, flush);
            out.append(reinterpret_cast<const char*>(buffer.data()),
                       buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    zlib.endDeflate(&stream);
    return out;
}

// --- images --------------------------------------------------------------------------------

/// A PNG of `width` x `height` RGBA pixels whose IDAT holds `pixels` (filter byte per row
/// included) compressed; `pixels` may be far shorter than the header claims.
inline std::string pngFile(std::uint32_t width, std::uint32_t height, const std::string& pixels)
{
    auto chunk = [](std::string& out, const char* type, const std::string& body)
    {
        putBig(out, body.size(), 4);
        const std::string typed = std::string(type, 4) + body;
        out += typed;
        putBig(out, crcOf(typed), 4);
    };
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBig(header, width, 4);
    putBig(header, height, 4);
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", deflateStream(pixels, 0, false));
    chunk(out, "IEND", "");
    return out;
}

/// A valid PNG of `width` x `height` opaque grey pixels.
inline std::string solidPng(std::uint32_t width, std::uint32_t height)
{
    std::string row(1 + 4 * static_cast<std::size_t>(width), '\x80');
    row[0] = 0;
    std::string pixels;
    for (std::uint32_t y = 0; y < height; ++y)
        pixels += row;
    return pngFile(width, height, pixels);
}

/// A BMP header for `width` x `height` pixels of `bitsPerPixel`, with no pixel data after it.
inline std::string bmpHeader(std::int32_t width, std::int32_t height, int bitsPerPixel = 24)
{
    std::string out("BM", 2);
    putLittle(out, 54, 4); // file size, as written by careless tools
    putLittle(out, 0, 4);
    putLittle(out, 54, 4); // pixel data offset
    putLittle(out, 40, 4);
    putLittle(out, static_cast<std::uint32_t>(width), 4);
    putLittle(out, static_cast<std::uint32_t>(height), 4);
    putLittle(out, 1, 2);
    putLittle(out, static_cast<std::uint32_t>(bitsPerPixel), 2);
    for (int i = 0; i < 6; ++i)
        putLittle(out, 0, 4);
    return out;
}

/// A GIF header with one image descriptor of `width` x `height` and almost no image data; the
/// graphics library reads any format its image loader knows, whatever the file's name.
inline std::string gifHeader(std::uint16_t width, std::uint16_t height)
{
    std::string out("GIF89a", 6);
    putLittle(out, width, 2);
    putLittle(out, height, 2);
    out += std::string("\x00\x00\x00", 3);
    out += ',';
    putLittle(out, 0, 4);
    putLittle(out, width, 2);
    putLittle(out, height, 2);
    out += std::string("\x00\x02\x02\x4c\x01\x00;", 7);
    return out;
}

/// `jpeg` with the size in its first frame header replaced; empty when it has none.
inline std::string withJpegSize(std::string jpeg, std::uint16_t width, std::uint16_t height)
{
    for (std::size_t at = 2; at + 9 < jpeg.size();)
    {
        if (static_cast<unsigned char>(jpeg[at]) != 0xFF)
            return {};
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        const std::size_t length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) |
                                   static_cast<unsigned char>(jpeg[at + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
        {
            std::string size;
            putBig(size, height, 2);
            putBig(size, width, 2);
            jpeg.replace(at + 5, 4, size);
            return jpeg;
        }
        at += 2 + length;
    }
    return {};
}

// --- archives ------------------------------------------------------------------------------

/// One entry of a hand-made ZIP archive. The stored sizes and checksum are the true ones unless
/// overridden, so that an entry can lie about itself.
struct ZipEntry
{
    std::string name;
    std::string data;
    bool deflated = false;
    /// Already compressed content: written as is, `data` then only gives the true size.
    std::optional<std::string> compressed;
    std::optional<std::uint64_t> uncompressedSize;
    std::optional<std::uint32_t> crc;
    std::optional<std::uint32_t> compressedSize;
};

/// A ZIP archive of `entries` (see zip::archive).
inline std::string zipArchive(const std::vector<ZipEntry>& entries)
{
    std::vector<zip::Entry> written;
    for (const ZipEntry& entry : entries)
    {
        zip::Entry out{entry.name, entry.data,          {}, entry.uncompressedSize,
                       entry.crc,  entry.compressedSize};
        if (entry.compressed)
            out.deflated = *entry.compressed;
        else if (entry.deflated)
            out.deflated = deflateStream(entry.data);
        written.push_back(std::move(out));
    }
    return zip::archive(written);
}

// --- processes -----------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
/// Under AddressSanitizer freed memory stays resident in its quarantine and every allocation
/// carries shadow memory: peak and resident sizes say nothing about the program's own use.
constexpr bool scMemoryMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool scMemoryMeasurable = false;
#else
constexpr bool scMemoryMeasurable = true;
#endif
#else
constexpr bool scMemoryMeasurable = true;
#endif

/// A "Vm..." line of /proc/<pid>/status in kB, or nothing when the process has gone.
inline std::optional<long> procStatusKb(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return std::nullopt;
}

/// The number of descriptors `pid` holds open, or nothing when it has gone.
inline std::optional<long> openDescriptors(pid_t pid)
{
    std::error_code error;
    long count = 0;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error))
        ++count;
    if (error)
        return std::nullopt;
    return count;
}

/// The test process's own peak resident memory so far, in kB.
inline long ownPeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// --- the program ---------------------------------------------------------------------------

/// Settings that start straight on the animator with the example sheets on the first pose;
/// tests change members.
inline nlohmann::json quickStartSettings()
{
    return defaultSettings({{"selectedPose", 0}, {"selectedPoseName", "attack_down"}});
}

/// Parses `text` as JSON, or nothing when it is not JSON.
inline std::optional<nlohmann::json> parsedJson(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    try
    {
        return nlohmann::json::parse(*text);
    }
    catch (const nlohmann::json::exception&)
    {
        return std::nullopt;
    }
}

} // namespace quelvo::test
