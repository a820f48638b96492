// Hand-made ZIP archives that lie about their entries, mounted, listed and opened by the animator
// screen itself: none may crash it, list a name outside the archive's top level, or cost more
// than a little memory, however much an entry claims or inflates to.
#include "reliability/ReliabilitySupport.hpp"
#include "states/MenuStateFixture.hpp"

#include <SFML/Graphics/Texture.hpp>

#include <cstdio>
#include <functional>

namespace quelvo::test
{
namespace
{

// In kB, as ownPeakKb() counts: 65536 kB is far below the 300 MiB that a bomb inflated whole would
// take.
const long scArchiveMemoryBudgetKb = 64 * 1024;
// Inflated size of the archive bombs: hundreds of megabytes from a few hundred kilobytes.
const std::uint64_t scBombBytes = 300ull << 20;

// Small sheets whose sizes tell which one shows.
const std::string scSmall = solidPng(8, 4);
const std::string scOther = solidPng(16, 8);

// Sets only the name and data; a case then overrides the checksum, the sizes or the compressed
// bytes to make the entry lie.
ZipEntry stored(const std::string& name, const std::string& data)
{
    ZipEntry entry;
    entry.name = name;
    entry.data = data;
    return entry;
}

// Only flags the entry. Cases that need a broken or oversized stream put their own bytes in
// compressed.
ZipEntry deflated(const std::string& name, const std::string& data)
{
    ZipEntry entry = stored(name, data);
    entry.deflated = true;
    return entry;
}

// Four bytes a pixel for the largest square texture, plus 1 MiB to spare: a side of 16384 gives 1
// GiB + 1 MiB. The 64-bit side matters, as 32768 * 32768 * 4 no longer fits 32 bits.
std::uint64_t maxSheetBytes()
{
    const std::uint64_t side = sf::Texture::getMaximumSize();
    return side * side * 4 + (1 << 20);
}

// One row of the corpus. The bytes come from a function, so an archive is built only when its own
// test runs. An empty list means the names are not compared; otherwise they must match exactly,
// order included.
struct HostileArchive
{
    const char* name;
    std::function<std::string()> bytes;
    /// Whether the archive must mount; unset when either is fine.
    std::optional<bool> mounts = std::nullopt;
    /// Names that must be listed, when it mounts.
    std::vector<std::string> listed = {};
};

const HostileArchive scArchives[] = {
    {"wellFormed",
     [] {
         return zipArchive({stored("a.png", scSmall), deflated("b.png", scOther)});
     },
     true,
     {"a.png", "b.png"}},
    {"wrongChecksums",
     []
     {
         ZipEntry bad = stored("crc.png", scSmall);
         // Listing must not depend on checksums, so both entries are expected by name; whether
         // they then open is left free.
         bad.crc = 0xDEADBEEF;
         ZipEntry packed = deflated("packed.png", scOther);
         packed.crc = 0;
         return zipArchive({bad, packed});
     },
     true,
     {"crc.png", "packed.png"}},
    {"garbageDeflateData",
     []
     {
         ZipEntry entry = deflated("garbage.png", scSmall);
         // The first three bits, all ones, select the block type that deflate reserves, so
         // inflating fails at once.
         entry.compressed = std::string(4096, '\xFF');
         return zipArchive({entry});
     },
     true,
     {"garbage.png"}},
    {"truncatedDeflateData",
     []
     {
         ZipEntry entry = deflated("cut.png", scOther);
         const std::string whole = deflateStream(scOther);
         // Input runs out before the stream's end, so the inflater must cope with a partial
         // result.
         entry.compressed = whole.substr(0, whole.size() / 2);
         return zipArchive({entry});
     },
     true,
     {"cut.png"}},
    {"bombOfZeros",
     []
     {
         ZipEntry bomb = deflated("bomb.png", "");
         bomb.compressed = deflateStream("", scBombBytes);
         // The claim is true here, 300 << 20 = 314572800 bytes, so comparing claimed with real
         // size would not expose this entry.
         bomb.uncompressedSize = scBombBytes;
         bomb.crc = 0;
         return zipArchive({bomb, stored("fine.png", scSmall)});
     },
     true,
     {"bomb.png", "fine.png"}},
    {"bombBehindAnImageHeader",
     []
     {
         // The header of a real 8 x 4 image, then hundreds of megabytes.
         ZipEntry bomb = deflated("header.png", "");
         bomb.compressed = deflateStream(scSmall, scBombBytes);
         bomb.uncompressedSize = scSmall.size() + scBombBytes;
         bomb.crc = 0;
         return zipArchive({bomb});
     },
     true,
     {"header.png"}},
    {"claimsGigabytesStored",
     []
     {
         ZipEntry entry = stored("huge.png", scSmall);
         // 4294967040, just short of 0xFFFFFFFF, which ZIP reserves to point to a 64-bit size
         // elsewhere. Both sizes lie, so the data seems to run far past the archive's end, and a
         // reader may refuse to mount it.
         entry.uncompressedSize = 0xFFFFFF00u;
         entry.compressedSize = 0xFFFFFF00u;
         return zipArchive({entry, stored("fine.png", scSmall)});
     }},
    {"claimsGigabytesDeflated",
     []
     {
         ZipEntry entry = deflated("huge.png", scSmall);
         // The compressed size stays true, so the archive's layout is sound and it must mount;
         // only the inflated size lies.
         entry.uncompressedSize = 0xFFFFFF00u;
         return zipArchive({entry});
     },
     true,
     {"huge.png"}},
    {"claimsJustUnderTheSheetBound",
     []
     {
         // Every byte claimed is within what a sheet may occupy, yet almost none is there.
         ZipEntry entry = deflated("claims.png", scSmall);
         // Taking off the 1 MiB again leaves exactly the pixel bytes. The cap keeps the claim
         // within ZIP's 32-bit field when the texture side is 32768 or more.
         entry.uncompressedSize = std::min<std::uint64_t>(maxSheetBytes() - (1 << 20), 0xFFFFFF00u);
         ZipEntry plain = stored("plain.png", scOther);
         plain.uncompressedSize = entry.uncompressedSize;
         return zipArchive({entry, plain});
     }},
    {"climbingNames",
     []
     {
         // Mounting is left open, but the test body rejects any listed name that is ".." or
         // contains a slash.
         return zipArchive({stored("../escape.png", scSmall),
                            stored("../../etc/passwd.png", scSmall), stored("a/../b.png", scSmall),
                            stored("./dot.png", scOther), stored("..", scSmall),
                            stored("fine.png", scSmall)});
     }},
    {"absoluteNames",
     []
     {
         return zipArchive({stored("/abs.png", scSmall), stored("//twice.png", scSmall),
                            stored("C:\\windows.png", scOther), stored("fine.png", scSmall)});
     }},
    {"veryLongNames",
     []
     {
         // ZIP keeps a name's length in 16 bits, so 65004 characters still fit below 65535. The
         // 300-character parts exceed the usual 255 limit for a file name.
         return zipArchive(
             {stored(std::string(4000, 'n') + ".png", scSmall),
              stored(std::string(65000, 'm') + ".png", scOther),
              stored(std::string(300, 'd') + "/" + std::string(300, 'e') + ".png", scSmall),
              stored("fine.png", scSmall)});
     }},
    {"namesThatAreNotUtf8",
     []
     {
         // In turn: bytes UTF-8 never uses, a Latin-1 letter, a lead byte without its
         // continuation, and an encoded surrogate.
         return zipArchive({stored("\xFF\xFE.png", scSmall), stored("caf\xE9.png", scOther),
                            stored("cut\xC3.png", scSmall), stored("\xED\xA0\x80.png", scSmall),
                            stored("fine.png", scSmall)});
     }},
    {"formatAndControlNames",
     []
     {
         // Covers a bare extension, a folder that ends like an image, printf directives, the ###
         // that ImGui treats as an ID marker, and a terminal escape.
         return zipArchive({stored(".png", scSmall), stored("folder.png/", ""),
                            stored("back\\slash.png", scOther), stored("%s%n%x.png", scSmall),
                            stored("###.png", scSmall), stored("ctl\x01\x1b[31m.png", scSmall),
                            stored("fine.png", scSmall)});
     }},
    {"emptyName",
     [] {
         return zipArchive({stored("", scSmall), stored("fine.png", scSmall)});
     }},
    {"nulInsideName",
     []
     {
         // The length of 14 is needed: without it the string would end at the NUL and the name
         // would be just "nul".
         return zipArchive(
             {stored(std::string("nul\0inside.png", 14), scSmall), stored("fine.png", scSmall)});
     }},
    {"duplicateNames",
     [] {
         return zipArchive({stored("same.png", scSmall), stored("same.png", scOther)});
     }},
    {"truncatedArchive",
     []
     {
         const std::string whole = zipArchive({stored("a.png", scSmall), stored("b.png", scOther)});
         // The cut takes off the end of the file, where ZIP keeps the directory that a reader
         // starts from.
         return whole.substr(0, whole.size() * 3 / 5);
     },
     false},
    {"directoryPastTheEnd",
     []
     {
         std::string zip = zipArchive({stored("a.png", scSmall)});
         // The closing record is 22 bytes, and its directory offset starts 6 bytes before the end.
         // Little-endian, the new value is 0x7FFFFFF0.
         zip.replace(zip.size() - 6, 4, std::string("\xF0\xFF\xFF\x7F", 4));
         return zip;
     },
     false},
    {"entryCountLies",
     []
     {
         std::string zip = zipArchive({stored("a.png", scSmall)});
         // Overwrites two 16-bit counts, entries on this disk and entries in all: both now say
         // 65535 where one exists.
         zip.replace(zip.size() - 14, 4, std::string("\xFF\xFF\xFF\xFF", 4));
         return zip;
     }},
    {"localHeaderPastTheEnd",
     []
     {
         std::string zip = zipArchive({stored("a.png", scSmall)});
         // The central directory entry's local header offset.
         const std::size_t directory = zip.find(std::string("PK\x01\x02", 4));
         // The offset field lies 42 bytes into a directory entry; it now points to 0x70000000,
         // while the directory itself stays readable.
         zip.replace(directory + 42, 4, std::string("\x00\x00\x00\x70", 4));
         return zip;
     }},
    {"emptyArchive", [] { return zipArchive({}); }},
    {"notAnArchive", [] { return std::string(5000, 'Z'); }, false},
};

// GoogleTest finds this by its name and prints the case's name in place of the struct's raw bytes.
void PrintTo(const HostileArchive& hostile, std::ostream* out)
{
    *out << hostile.name;
}

// WithParamInterface adds only the parameter, as the fixture already brings the testing::Test
// base.
class HostileArchiveTest : public MenuStateTest, public testing::WithParamInterface<HostileArchive>
{
};

TEST_P(HostileArchiveTest, MountsListsAndOpensWithoutHarm)
{
    const HostileArchive& archive = GetParam();
    dir.write("hostile.zip", archive.bytes());
    auto& screen = start();
    ASSERT_EQ(screen.sheetSize(), sf::Vector2u(64, 32));

    // Read after the archive is built and the screen started, so that neither counts as growth.
    const long before = ownPeakKb();
    std::snprintf(screen.filesPath(), 255, "%s", "hostile.zip");
    const bool mounted = screen.buildFileList();
    if (archive.mounts)
    {
        EXPECT_EQ(mounted, *archive.mounts);
    }
    if (mounted && !archive.listed.empty())
    {
        EXPECT_EQ(screen.files(), archive.listed);
    }

    // A copy, so the loop does not hang on the screen's own list while files are opened.
    const std::vector<std::string> names = screen.files();
    for (const std::string& name : names)
        std::printf("LISTED [%s]\n", name.substr(0, 40).c_str());
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name.size() > 80 ? name.substr(0, 80) + "..." : name);
        EXPECT_EQ(name.find('/'), std::string::npos) << "only the top level is listed";
        EXPECT_NE(name, "..");
        screen.fileName() = name;
        screen.openFile();
        const sf::Vector2u shown = screen.sheetSize();
        // A refused entry may leave the previous sheet showing: 64 x 32 from the start, or one of
        // the two small sheets.
        EXPECT_TRUE(shown == sf::Vector2u(64, 32) || shown == sf::Vector2u(8, 4) ||
                    shown == sf::Vector2u(16, 8))
            << shown.x << " x " << shown.y;
        step();
    }
    if (scMemoryMeasurable)
    {
        EXPECT_LE(ownPeakKb() - before, scArchiveMemoryBudgetKb) << "peak memory grew by kB";
    }

    // Whatever the archive did, the screen must still draw and save; the path is kept even when
    // mounting failed.
    step(2);
    EXPECT_EQ(frame().getSize(), sf::Vector2u(1280, 720));
    const nlohmann::json saved = finish();
    EXPECT_EQ(saved["filePath"], "hostile.zip");
}

// GoogleTest accepts only unique names made of letters, digits and underscores here, which binds
// the names in the table.
INSTANTIATE_TEST_SUITE_P(Corpus, HostileArchiveTest, testing::ValuesIn(scArchives),
                         [](const testing::TestParamInfo<HostileArchive>& info)
                         { return std::string(info.param.name); });

// A lying entry must not shut out the honest ones beside it.
TEST_F(MenuStateTest, HonestEntriesBesideABombStillOpen)
{
    ZipEntry bomb = deflated("bomb.png", "");
    bomb.compressed = deflateStream(scSmall, scBombBytes);
    bomb.uncompressedSize = scSmall.size() + scBombBytes;
    bomb.crc = 0;
    dir.write("mixed.zip", zipArchive({bomb, deflated("fine.png", scOther)}));
    auto& screen = start();
    std::snprintf(screen.filesPath(), 255, "%s", "mixed.zip");
    ASSERT_TRUE(screen.buildFileList());
    // The bomb comes before and after the honest entry: it must neither block it nor replace its
    // 16 x 8 sheet. openFile() is true for the bomb as well, so only the sheet size tells what was
    // loaded.
    for (const char* name : {"bomb.png", "fine.png", "bomb.png"})
    {
        screen.fileName() = name;
        EXPECT_TRUE(screen.openFile());
    }
    EXPECT_EQ(screen.sheetSize(), sf::Vector2u(16, 8));
}

} // namespace
} // namespace quelvo::test
