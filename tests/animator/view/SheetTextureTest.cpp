// Draws through the graphics card: a window test, though it lives beside the
// view's other tests.
#include "animator/view/SheetTexture.hpp"
#include "animator/view/FrameDrawing.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <string>

using quelvo::FramePlacement;
using quelvo::FrameRect;
using quelvo::SheetTexture;

namespace
{

// Every pixel of the picture tells where it lies.
sf::Image numberedPicture(unsigned int width, unsigned int height)
{
    sf::Image image;
    image.create(width, height);
    for (unsigned int y = 0; y < height; ++y)
        for (unsigned int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 7 + 3),
                                     static_cast<sf::Uint8>(y * 11 + 5),
                                     static_cast<sf::Uint8>((x * 13 + y * 17) % 251), 255));
    return image;
}

// `frame` drawn at `placement` onto a cleared 96 x 96 target.
sf::Image drawn(const SheetTexture& sheet, const FrameRect& frame, const FramePlacement& placement)
{
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(96, 96));
    target.clear(sf::Color::Black);
    quelvo::drawSheetFrame(target, sf::RenderStates::Default, sheet, frame, placement);
    target.display();
    return target.getTexture().copyToImage();
}

std::string firstDifference(const sf::Image& a, const sf::Image& b)
{
    for (unsigned int y = 0; y < a.getSize().y; ++y)
        for (unsigned int x = 0; x < a.getSize().x; ++x)
            if (a.getPixel(x, y) != b.getPixel(x, y))
                return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

struct DrawCase
{
    const char* what;
    FrameRect frame;
    FramePlacement placement;
};

TEST(SheetTextureTest, FramesAcrossTileBordersLookAsFromOneTexture)
{
    const sf::Image picture = numberedPicture(23, 19);
    // Tiles of 8 pixels: borders at 8 and 16 both ways.
    SheetTexture tiled(8);
    SheetTexture whole;
    ASSERT_TRUE(tiled.loadFromImage(picture));
    ASSERT_TRUE(whole.loadFromImage(picture));
    ASSERT_EQ(tiled.getSize(), sf::Vector2u(23, 19));

    const auto placed = [](float x, float y, float scale, bool h = false, bool v = false)
    {
        FramePlacement placement;
        placement.topLeft = {x, y};
        placement.scale = scale;
        placement.flipHorizontal = h;
        placement.flipVertical = v;
        return placement;
    };
    const DrawCase cases[] = {
        {"four tiles, zoom 1", {{5, 6, 13, 11}, {0, 0}, {13, 11}, false}, placed(3, 4, 1)},
        {"four tiles, zoom 3", {{6, 5, 5, 7}, {0, 0}, {5, 7}, false}, placed(10, 10, 3)},
        {"whole picture, zoom 2", {{0, 0, 23, 19}, {0, 0}, {23, 19}, false}, placed(1, 2, 2)},
        {"flipped both ways, zoom 4",
         {{7, 7, 3, 3}, {0, 0}, {3, 3}, false},
         placed(20, 20, 4, true, true)},
        {"rotated and trimmed, zoom 2", {{14, 3, 5, 9}, {2, 1}, {13, 8}, true}, placed(8, 8, 2)},
        {"tinted",
         {{6, 6, 4, 4}, {0, 0}, {4, 4}, false},
         [&]
         {
             FramePlacement placement = placed(0, 0, 5);
             placement.tint = sf::Color(255, 255, 255, 100);
             return placement;
         }()},
    };
    for (const DrawCase& c : cases)
    {
        const sf::Image fromTiles = drawn(tiled, c.frame, c.placement);
        const sf::Image fromOne = drawn(whole, c.frame, c.placement);
        EXPECT_EQ(firstDifference(fromTiles, fromOne), "") << c.what;
    }

    // And what is drawn is the picture itself, a border crossed both ways.
    const sf::Image atOne =
        drawn(tiled, {{5, 6, 13, 11}, {0, 0}, {13, 11}, false}, placed(3, 4, 1));
    for (const sf::Vector2u at : {sf::Vector2u(7, 7), sf::Vector2u(8, 8), sf::Vector2u(15, 15),
                                  sf::Vector2u(16, 16), sf::Vector2u(17, 9)})
        EXPECT_EQ(atOne.getPixel(at.x - 5 + 3, at.y - 6 + 4), picture.getPixel(at.x, at.y))
            << at.x << ", " << at.y;
}

TEST(SheetTextureTest, AnUploadMakesABoundedNumberOfTilesPerCallAndShowsOnlyWhenDone)
{
    const sf::Image picture = numberedPicture(20, 9);
    // Tiles of 8: 3 columns x 2 rows; the budget of one full tile.
    SheetTexture sheet(8);
    sheet.begin(picture.getSize());
    int calls = 0;
    SheetTexture::Upload progress = SheetTexture::Upload::Working;
    while (progress == SheetTexture::Upload::Working && calls < 20)
    {
        EXPECT_EQ(sheet.getSize(), sf::Vector2u()) << "nothing shows half uploaded";
        progress = sheet.upload(picture, 64);
        ++calls;
    }
    EXPECT_EQ(progress, SheetTexture::Upload::Done);
    // 8x8; 8x8; then 4x8, 8x1, 8x1 and 4x1, which together stay under it.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(sheet.getSize(), sf::Vector2u(20, 9));

    // An image of another size than the one begun is refused.
    SheetTexture other(8);
    other.begin({4, 4});
    EXPECT_EQ(other.upload(picture, 64), SheetTexture::Upload::Failed);
    EXPECT_EQ(other.getSize(), sf::Vector2u());
}

} // namespace
