#include "animator/files/SheetDecoder.hpp"

#include "support/TestSupport.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Err.hpp>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

using quelvo::SheetDecoder;
using quelvo::test::TempDir;

namespace
{

// A PNG of `width` x `height` whose pixels tell their place, so a mixed-up
// result shows; `seed` makes sheets of one size differ.
std::vector<char> pngBytes(unsigned int width, unsigned int height, unsigned int seed = 0)
{
    sf::Image image;
    image.create(width, height);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 7 + seed),
                                     static_cast<sf::Uint8>(y * 13 + x * y),
                                     static_cast<sf::Uint8>(seed * 31 + y), 255));
    TempDir dir;
    if (!image.saveToFile(dir.file("sheet.png")))
        throw std::runtime_error("test: cannot write a PNG");
    const std::string text = dir.read("sheet.png");
    return std::vector<char>(text.begin(), text.end());
}

// Everything written to the image library's error stream while it lives.
class ErrorStreamCapture
{
public:
    ErrorStreamCapture() : mPrevious(sf::err().rdbuf(mText.rdbuf())) {}
    ~ErrorStreamCapture() { sf::err().rdbuf(mPrevious); }
    ErrorStreamCapture(const ErrorStreamCapture&) = delete;
    ErrorStreamCapture& operator=(const ErrorStreamCapture&) = delete;
    std::string text() const { return mText.str(); }

private:
    std::ostringstream mText;
    std::streambuf* mPrevious;
};

} // namespace

TEST(SheetDecoder, DecodesAsTheImageLibraryLoads)
{
    const std::vector<char> bytes = pngBytes(37, 21, 5);
    sf::Image expected;
    ASSERT_TRUE(expected.loadFromMemory(bytes.data(), bytes.size()));

    SheetDecoder decoder;
    decoder.start("a.png", bytes);
    EXPECT_TRUE(decoder.isBusy());
    std::optional<SheetDecoder::Result> result = decoder.wait();
    ASSERT_TRUE(result);
    EXPECT_FALSE(decoder.isBusy());
    EXPECT_EQ(result->name, "a.png");
    ASSERT_TRUE(result->image);
    ASSERT_EQ(result->image->getSize(), expected.getSize());
    EXPECT_TRUE(std::equal(expected.getPixelsPtr(), expected.getPixelsPtr() + 37 * 21 * 4,
                           result->image->getPixelsPtr()));
    EXPECT_TRUE(result->messages.empty());
    EXPECT_FALSE(decoder.take()) << "a result arrives once";
    EXPECT_FALSE(decoder.wait());
}

// The worker writes to no shared stream: what the library says about bytes
// that do not decode comes with the result.
TEST(SheetDecoder, FailuresComeWithTheirMessagesNotOnTheErrorStream)
{
    const ErrorStreamCapture errors;
    struct Case
    {
        const char* name;
        std::vector<char> bytes;
        const char* message;
    };
    const std::vector<char> png = pngBytes(8, 8);
    const Case cases[] = {
        {"empty", {}, "Failed to load image from memory, no data provided"},
        {"not an image", {'h', 'e', 'l', 'l', 'o'}, "Failed to load image from memory. Reason: "},
        {"cut short", std::vector<char>(png.begin(), png.begin() + 60),
         "Failed to load image from memory. Reason: "},
    };
    SheetDecoder decoder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        decoder.start(c.name, c.bytes);
        std::optional<SheetDecoder::Result> result = decoder.wait();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->name, c.name);
        EXPECT_FALSE(result->image);
        ASSERT_EQ(result->messages.size(), 1u);
        EXPECT_EQ(result->messages[0].rfind(c.message, 0), 0u) << result->messages[0];
    }
    EXPECT_EQ(errors.text(), "");
}

// A quick series of requests ends with the last one, whatever was running or
// waiting; nothing superseded arrives later.
TEST(SheetDecoder, TheLastRequestWins)
{
    const std::vector<char> big = pngBytes(1024, 1024, 1);
    const std::vector<char> small = pngBytes(16, 16, 2);
    SheetDecoder decoder;
    for (int round = 0; round < 3; ++round)
    {
        decoder.start("big-1.png", big);
        decoder.start("big-2.png", big);
        decoder.start("big-3.png", big);
        decoder.start("last.png", small);
        std::optional<SheetDecoder::Result> result = decoder.wait();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->name, "last.png");
        ASSERT_TRUE(result->image);
        EXPECT_EQ(result->image->getSize(), sf::Vector2u(16, 16));
        EXPECT_FALSE(decoder.isBusy());
        EXPECT_FALSE(decoder.wait());
        EXPECT_FALSE(decoder.take());
    }
}

TEST(SheetDecoder, CancelledRequestsNeverArrive)
{
    const std::vector<char> big = pngBytes(1024, 1024, 3);
    SheetDecoder decoder;
    decoder.start("running.png", big);
    decoder.start("waiting.png", big);
    decoder.cancel();
    EXPECT_FALSE(decoder.isBusy());
    EXPECT_FALSE(decoder.wait());
    EXPECT_FALSE(decoder.take());

    // It takes new requests afterwards.
    decoder.start("after.png", pngBytes(4, 4));
    std::optional<SheetDecoder::Result> result = decoder.wait();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "after.png");
}

// A decoder dropped in the middle of decodes (the window closed) returns at
// once; its worker ends on its own. Many in a row leave nothing behind that
// a sanitizer or a later decoder would notice.
TEST(SheetDecoder, DroppedDuringADecode)
{
    const std::vector<char> big = pngBytes(1024, 1024, 4);
    for (int i = 0; i < 8; ++i)
    {
        SheetDecoder decoder;
        decoder.start("big.png", big);
        decoder.start("waiting.png", big);
    }
    SheetDecoder decoder;
    decoder.start("small.png", pngBytes(4, 4));
    ASSERT_TRUE(decoder.wait());
}
