#pragma once

// ZIP archives written by hand: the asset generator's example archive and the tests' archives
// (some of which lie about their entries on purpose). Plain ZIP: no ZIP64, no data descriptors,
// no compression of its own (a deflated entry brings its compressed bytes).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelvo::zip
{

/// The CRC-32 of `data`, as ZIP (and PNG) store it.
inline std::uint32_t crc32(const std::string& data)
{
    static const std::array<std::uint32_t, 256> table = []
    {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n)
        {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data)
        crc = table[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

/// Appends `value` to `out` in `bytes` bytes, least significant first.
inline void putLittle(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

/// One entry. The stored sizes and checksum are the true ones (of `data`, and of what is
/// stored) unless given.
struct Entry
{
    std::string name;
    std::string data;
    /// The deflated bytes stored for `data` (method 8); without them `data` is stored as is.
    std::optional<std::string> deflated;
    std::optional<std::uint64_t> uncompressedSize;
    std::optional<std::uint32_t> crc;
    std::optional<std::uint32_t> compressedSize;
};

/// The DOS time and date every entry carries.
struct Stamp
{
    std::uint16_t time = 0;
    std::uint16_t date = 0;
};

/// The archive of `entries`, in order, each a regular file (rw-r--r--) made on Unix.
inline std::string archive(const std::vector<Entry>& entries, Stamp stamp = {})
{
    std::string out;
    std::string directory;
    for (const Entry& entry : entries)
    {
        const std::string& body = entry.deflated ? *entry.deflated : entry.data;
        const std::uint32_t crc = entry.crc.value_or(crc32(entry.data));
        const std::uint32_t packed =
            entry.compressedSize.value_or(static_cast<std::uint32_t>(body.size()));
        const std::uint64_t size = entry.uncompressedSize.value_or(entry.data.size());
        const auto offset = static_cast<std::uint32_t>(out.size());
        const int method = entry.deflated ? 8 : 0;
        // The version a reader needs: 1.0 for stored data, 2.0 for deflate.
        const int needed = entry.deflated ? 20 : 10;

        putLittle(out, 0x04034b50, 4);
        putLittle(out, needed, 2);
        putLittle(out, 0, 2); // flags
        putLittle(out, method, 2);
        putLittle(out, stamp.time, 2);
        putLittle(out, stamp.date, 2);
        putLittle(out, crc, 4);
        putLittle(out, packed, 4);
        putLittle(out, static_cast<std::uint32_t>(size), 4);
        putLittle(out, entry.name.size(), 2);
        putLittle(out, 0, 2); // extra
        out += entry.name;
        out += body;

        putLittle(directory, 0x02014b50, 4);
        putLittle(directory, 0x031E, 2); // made by: Unix, 3.0
        putLittle(directory, needed, 2);
        putLittle(directory, 0, 2);
        putLittle(directory, method, 2);
        putLittle(directory, stamp.time, 2);
        putLittle(directory, stamp.date, 2);
        putLittle(directory, crc, 4);
        putLittle(directory, packed, 4);
        putLittle(directory, static_cast<std::uint32_t>(size), 4);
        putLittle(directory, entry.name.size(), 2);
        putLittle(directory, 0, 2);              // extra
        putLittle(directory, 0, 2);              // comment
        putLittle(directory, 0, 2);              // disk
        putLittle(directory, 0, 2);              // internal attributes
        putLittle(directory, 0100644u << 16, 4); // regular file, rw-r--r--
        putLittle(directory, offset, 4);
        directory += entry.name;
    }
    const auto directoryAt = static_cast<std::uint32_t>(out.size());
    out += directory;
    putLittle(out, 0x06054b50, 4);
    putLittle(out, 0, 2);
    putLittle(out, 0, 2);
    putLittle(out, entries.size(), 2);
    putLittle(out, entries.size(), 2);
    putLittle(out, directory.size(), 4);
    putLittle(out, directoryAt, 4);
    putLittle(out, 0, 2); // comment
    return out;
}

} // namespace quelvo::zip
