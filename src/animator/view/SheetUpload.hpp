#pragma once

#include "animator/view/SheetTexture.hpp"

#include <SFML/System/Vector2.hpp>

#include <cstddef>

namespace sf
{
class Image;
} // namespace sf

namespace quelvo
{

class Canvas;

/// Where an opened sheet's pixels go on their way to the screen, a few tiles
/// per step. The session that opens sheets drives it without knowing the
/// canvas or the graphics card, so it runs without a window too.
class SheetUpload
{
public:
    virtual ~SheetUpload() = default;

    /// Starts on a picture of `size`, dropping any upload not yet shown.
    virtual void begin(sf::Vector2u size) = 0;

    /// Sends the next part of `image` (of the size begun), at least
    /// `pixelBudget` pixels of it; Failed leaves nothing begun.
    virtual SheetTexture::Upload upload(const sf::Image& image, std::size_t pixelBudget) = 0;

    /// The picture uploaded (Done) becomes the one shown.
    virtual void show() = 0;
};

/// The canvas's sheet: tiles go into a texture of their own, which replaces
/// the canvas's once whole.
class CanvasSheetUpload final : public SheetUpload
{
public:
    /// Uploads for `canvas`, which must outlive it.
    explicit CanvasSheetUpload(Canvas& canvas);

    void begin(sf::Vector2u size) override;
    SheetTexture::Upload upload(const sf::Image& image, std::size_t pixelBudget) override;
    void show() override;

private:
    Canvas& mCanvas;
    SheetTexture mTexture;
};

} // namespace quelvo
