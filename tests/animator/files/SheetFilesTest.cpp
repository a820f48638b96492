/*
 * Checks the rules that decide which files count as sheets and how much of one may be read. Names
 * are filtered and sorted first; then a header's dimensions are judged, then the file's size
 * against them, with an empty string meaning accepted.
 */
#include "animator/files/SheetFiles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sheetFiles = quelvo::sheetFiles;

TEST(SheetFiles, SheetNamesAreSortedOnceAndByExtension)
{
    EXPECT_EQ(sheetFiles::sheetNames({"walk.png", "a.JPG", "notes.txt", "walk.png", "B.bmp", "png",
                                      "x.png.txt", "old.gif"}),
              (std::vector<std::string>{"B.bmp", "a.JPG", "walk.png", "x.png.txt"}))
        << "the extension filter matches anywhere in the name, as the file filter does";
    EXPECT_TRUE(sheetFiles::sheetNames({}).empty());
}

TEST(SheetFiles, HeadersAndSizesThatCannotBeASheet)
{
    // The limit is on the area, side * side = 67,108,864 pixels, not on each edge. So 67,108,864 x
    // 1 passes, while 16 x 4,194,305 is 16 pixels over.
    constexpr std::uint64_t side = 8192;
    struct Case
    {
        sheetFiles::Header header;
        std::uint64_t bytes;
        std::string refusal;
    };
    const Case cases[] = {
        {{64, 32}, 900, ""},
        {{8192, 8192}, 2'000'000, ""},
        // Wider or taller than the largest texture: held in tiles.
        {{8193, 16}, 1'000, ""},
        {{16, -9000}, 1'000, ""},
        {{8192 * 8192, 1}, 2'000'000, ""},
        {{8193, 8192},
         2'000'000,
         "is 8193 x 8192 pixels, more than the 8192 x 8192 a sheet may hold"},
        {{16, -4'194'305},
         2'000'000,
         "is 16 x 4194305 pixels, more than the 8192 x 8192 a sheet may hold"},
        {{64, -32}, 900, ""}, // a BMP stored top-down
        // 16384 x 16384 claimed by a 54-byte file: no decoder packs that much.
        {{8192, 8192}, 54, "is too small for 8192 x 8192 pixels"},
        // Eight bytes a pixel and 32 MiB of metadata is the most an image may hold.
        {{64, 64}, 64 * 64 * 8 + (32u << 20) + 1, "is too large for 64 x 64 pixels"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.header.width) + "x" + std::to_string(c.header.height));
        std::string refusal = sheetFiles::headerRefusal(c.header, side);
        // The size is judged only once the header has passed, so each row expects the first
        // refusal met.
        if (refusal.empty())
            refusal = sheetFiles::sizeRefusal(c.header, c.bytes, side);
        EXPECT_EQ(refusal, c.refusal);
    }
}

TEST(SheetFiles, NothingIsReadBeyondTheLargestTexture)
{
    const sheetFiles::Header header{8192, 8192};
    // The large sheet is held to four bytes a pixel plus 1 MiB; the small one gets eight bytes a
    // pixel, 10 * 10 * 8 = 800, plus 32 MiB.
    EXPECT_EQ(sheetFiles::readLimit(header, 8192), 8192ull * 8192 * 4 + (1 << 20));
    EXPECT_EQ(sheetFiles::readLimit({10, 10}, 8192), 800u + (32u << 20));
}
