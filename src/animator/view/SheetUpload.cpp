#include "animator/view/SheetUpload.hpp"

#include "animator/view/Canvas.hpp"

namespace quelvo
{

CanvasSheetUpload::CanvasSheetUpload(Canvas& canvas) : mCanvas(canvas), mTexture() {}

void CanvasSheetUpload::begin(sf::Vector2u size)
{
    mTexture.begin(size);
}

SheetTexture::Upload CanvasSheetUpload::upload(const sf::Image& image, std::size_t pixelBudget)
{
    return mTexture.upload(image, pixelBudget);
}

void CanvasSheetUpload::show()
{
    mCanvas.swapSheet(mTexture);
    // The sheet shown before goes now, not with the next upload.
    mTexture = SheetTexture();
}

} // namespace quelvo
