// Damaged and lying sheet images, opened by the animator screen itself: each must leave the
// previous image on screen, keep the screen working, and cost no more memory than a small image.
#include "reliability/ReliabilitySupport.hpp"
#include "states/MenuStateFixture.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <functional>

namespace quelvo::test
{
namespace
{

// A hostile file may cost this much peak memory at most; decoding any image it claims to be
// would cost hundreds of megabytes or more.
const long scSheetMemoryBudgetKb = 64 * 1024;

/// The bytes of a small image of every format the screen lists, made by the graphics library.
std::string imageBytes(const std::string& extension, unsigned width = 24, unsigned height = 16)
{
    const TempDir scratch;
    sf::Image image;
    image.create(width, height, sf::Color(200, 60, 20));
    image.setPixel(0, 0, sf::Color::Blue);
    const std::string path = scratch.file("image." + extension);
    if (!image.saveToFile(path))
        throw std::runtime_error("test: cannot save " + path);
    return readFile(path);
}

unsigned maxSide()
{
    return sf::Texture::getMaximumSize();
}

std::string flipped(std::string bytes, std::size_t from)
{
    for (std::size_t i = from; i < bytes.size(); i += 7)
        bytes[i] = static_cast<char>(~bytes[i]);
    return bytes;
}

struct HostileImage
{
    const char* name;
    std::function<std::string()> bytes;
    /// The decoders fill a short file's missing pixels and skip checksums: such an image may
    /// show, at its true size, instead of the previous one.
    std::optional<sf::Vector2u> mayShowAs = std::nullopt;
};

const HostileImage scHostileImages[] = {
    {"empty.png", [] { return std::string(); }},
    {"empty.jpg", [] { return std::string(); }},
    {"empty.bmp", [] { return std::string(); }},
    {"truncated.png", [] { return imageBytes("png").substr(0, 60); }},
    {"truncated.jpg", [] { return imageBytes("jpg").substr(0, 200); }},
    {"truncated.bmp", [] { return imageBytes("bmp").substr(0, 100); }, sf::Vector2u(24, 16)},
    {"signatureOnly.png", [] { return imageBytes("png").substr(0, 8); }},
    {"signatureOnly.jpg", [] { return std::string("\xFF\xD8", 2); }},
    {"signatureOnly.bmp", [] { return std::string("BM"); }},
    {"corrupt.png", [] { return flipped(imageBytes("png"), 40); }},
    {"corrupt.jpg", [] { return flipped(imageBytes("jpg"), 30); }},
    {"corrupt.bmp", [] { return flipped(imageBytes("bmp"), 10); }},
    {"zeros.png", [] { return std::string(4096, '\0'); }},
    {"badChecksum.png",
     []
     {
         std::string png = solidPng(4, 4);
         png[29] = static_cast<char>(png[29] ^ 0x55);
         return png;
     },
     sf::Vector2u(4, 4)},
    // Headers that claim far more pixels than the file holds.
    {"claims60000.png", [] { return pngFile(60000, 60000, std::string(64, '\0')); }},
    {"claims60000.jpg", [] { return withJpegSize(imageBytes("jpg"), 60000, 60000); }},
    {"claims60000.bmp", [] { return bmpHeader(60000, 60000); }},
    {"claimsMaxSide.png", [] { return pngFile(maxSide(), maxSide(), std::string(64, '\0')); }},
    {"claimsMaxSide.jpg",
     []
     {
         return withJpegSize(imageBytes("jpg"), static_cast<std::uint16_t>(maxSide()),
                             static_cast<std::uint16_t>(maxSide()));
     }},
    {"claimsMaxSide.bmp", [] { return bmpHeader(maxSide(), maxSide()); }},
    {"claimsMaxSideTopDown.bmp",
     [] { return bmpHeader(maxSide(), -static_cast<std::int32_t>(maxSide()), 32); }},
    {"claimsHalfMaxSide.bmp", [] { return bmpHeader(maxSide() / 2, maxSide() / 2); }},
    // Top-down rows give the height negative, which must not slip past the size check.
    {"tallerThanTheCardTopDown.bmp",
     [] { return bmpHeader(maxSide() / 2, -static_cast<std::int32_t>(maxSide() * 5 / 4)); }},
    {"claimsNegativeSize.bmp", [] { return bmpHeader(-5000, -5000); }},
    {"claimsHugeSize.bmp", [] { return bmpHeader(0x7FFFFFFF, 0x7FFFFFFF); }},
    {"zeroBitsPerPixel.bmp", [] { return bmpHeader(64, 64, 0) + std::string(4096, 'x'); }},
    // The graphics library reads whatever format it recognises, whatever the file's name.
    {"gifInDisguise.png", [] { return gifHeader(static_cast<std::uint16_t>(maxSide()), 16384); }},
    {"tooWideForTheCard.png", [] { return pngFile(maxSide() + 1, 1, std::string(64, '\0')); }},
};

void PrintTo(const HostileImage& hostile, std::ostream* out)
{
    *out << hostile.name;
}

class HostileSheet : public MenuStateTest, public testing::WithParamInterface<HostileImage>
{
};

TEST_P(HostileSheet, LeavesThePreviousImageAndCostsLittleMemory)
{
    const HostileImage& hostile = GetParam();
    auto& screen = start();
    ASSERT_EQ(screen.fileName(), "a.png");
    ASSERT_EQ(screen.sheetSize(), sf::Vector2u(64, 32));
    dir.write(std::string("sheets/") + hostile.name, hostile.bytes());
    ASSERT_TRUE(screen.buildFileList());

    const long before = ownPeakKb();
    screen.fileName() = hostile.name;
    EXPECT_TRUE(screen.openFile()) << "the file exists; only its content is bad";
    if (scMemoryMeasurable)
    {
        EXPECT_LE(ownPeakKb() - before, scSheetMemoryBudgetKb) << "peak memory grew by kB";
    }

    if (!hostile.mayShowAs || screen.sheetSize() != *hostile.mayShowAs)
    {
        EXPECT_EQ(screen.sheetSize(), sf::Vector2u(64, 32));
    }
    EXPECT_EQ(screen.currentFrame(), 0);
    step(3);
    const sf::Image shot = frame();
    EXPECT_EQ(shot.getSize(), sf::Vector2u(1280, 720));
    // The list's selection follows the sheet that was opened, as a pick does.
    const std::vector<std::string> files = screen.files();
    const auto position = std::find(files.begin(), files.end(), hostile.name) - files.begin();
    const nlohmann::json saved = finish();
    EXPECT_EQ(saved["selectedFile"], position);
    EXPECT_EQ(saved["selectedFileName"], hostile.name);
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileSheet, testing::ValuesIn(scHostileImages),
                         [](const testing::TestParamInfo<HostileImage>& info)
                         {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

// The corpus's own images, whole, are read: its damaged versions fail for their damage alone.
TEST_F(MenuStateTest, UndamagedCorpusImagesOfEveryFormatShow)
{
    const struct
    {
        const char* name;
        std::string bytes;
        sf::Vector2u size;
    } images[] = {
        {"whole.png", imageBytes("png", 24, 16), {24, 16}},
        {"whole.jpg", imageBytes("jpg", 40, 8), {40, 8}},
        {"whole.bmp", imageBytes("bmp", 8, 40), {8, 40}},
        {"made.png", solidPng(12, 6), {12, 6}},
        // Highly compressed, as flat pixel art is: a thousand pixel bytes per file byte.
        {"large.png", solidPng(2048, 2048), {2048, 2048}},
    };
    auto& screen = start();
    for (const auto& image : images)
        dir.write(std::string("sheets/") + image.name, image.bytes);
    ASSERT_TRUE(screen.buildFileList());
    for (const auto& image : images)
    {
        SCOPED_TRACE(image.name);
        screen.fileName() = image.name;
        EXPECT_TRUE(screen.openFile());
        EXPECT_EQ(screen.sheetSize(), image.size);
    }
}

} // namespace
} // namespace quelvo::test
