#include "animator/Animation.hpp"

#include "animator/SheetLayout.hpp"

#include <algorithm>
#include <climits>

namespace quelvo
{

namespace
{

template <typename T> bool isIndexOf(int index, const std::vector<T>& list)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

int lastFrameOf(std::size_t count)
{
    return static_cast<int>(std::min<std::size_t>(count, INT32_MAX) - 1);
}

} // namespace

Animation::Animation(nlohmann::json layouts, int frameSpeed)
    : mLayouts(std::move(layouts)), mStyles(keysOf(mLayouts)), mSelectedStyle(0), mStyleName(),
      mPoses(), mSelectedPose(0), mPoseName(), mFrame(0), mPaused(false), mFrameSpeed(frameSpeed),
      mFrameTime(0.f)
{
}

void Animation::restoreSelection(int styleIndex, int poseIndex)
{
    mSelectedStyle = styleIndex;
    mSelectedPose = poseIndex;
    mStyleName.clear();
    mPoses.clear();
    mPoseName.clear();
    if (styleIndex < 0)
        return;
    if (isIndexOf(styleIndex, mStyles))
        mStyleName = mStyles[static_cast<std::size_t>(styleIndex)];
    if (!mStyleName.empty() && poseIndex >= 0)
    {
        mPoses = keysOf(style().at("poses"));
        if (isIndexOf(poseIndex, mPoses))
            mPoseName = mPoses[static_cast<std::size_t>(poseIndex)];
    }
}

void Animation::pickStyle(int index)
{
    if (!isIndexOf(index, mStyles))
        return;
    // The choice is taken before the style is read: a style whose poses
    // cannot be read ends the run with its error, and the settings then
    // store the choice that led there.
    mSelectedStyle = index;
    mStyleName = mStyles[static_cast<std::size_t>(index)];
    mPoses.clear();
    mSelectedPose = 0;
    mPoses = keysOf(style().at("poses"));
    mPoseName = mPoses.empty() ? std::string() : mPoses.front();
    restart();
}

void Animation::pickPose(int index)
{
    if (!isIndexOf(index, mPoses))
        return;
    mSelectedPose = index;
    mPoseName = mPoses[static_cast<std::size_t>(index)];
    restart();
}

void Animation::play()
{
    // Without a pose there is no last frame to restart from.
    const std::size_t count = frameCount();
    if (count > 0 && static_cast<std::size_t>(mFrame) == count - 1 && !loopsOf(pose()))
        restart();
    else
        mPaused = false;
}

void Animation::restart()
{
    mPaused = false;
    mFrame = 0;
}

void Animation::setFrame(int frame)
{
    const std::size_t count = frameCount();
    if (count > 0)
        mFrame = std::clamp(frame, 0, lastFrameOf(count));
}

void Animation::update(sf::Time dt)
{
    if (mPaused || !hasPose())
        return;
    // A grid without cells or a pose without frames has nothing to step
    // through: the clock stands still rather than divide by zero.
    if (!unplayableReason(style(), pose()).empty())
        return;
    stepFrameClock(pose(), dt.asSeconds(), mFrameSpeed, mFrame, mFrameTime, mPaused);
}

sf::IntRect Animation::currentCell(const sf::Vector2u& sheetSize) const
{
    if (!hasPose())
        return {};
    const sf::Vector2i grid = gridOf(style());
    const std::size_t count = frameCountOf(pose());
    if (grid.x < 1 || grid.y < 1 || count == 0)
        return {};
    const int frame = std::clamp(mFrame, 0, lastFrameOf(count));
    return cellRect(sheetSize, grid, cellOf(pose(), static_cast<std::size_t>(frame)));
}

std::string Animation::unplayableNote() const
{
    if (!mStyleName.empty() && mPoses.empty() && mPoseName.empty())
        return "This style has no poses.";
    if (hasPose())
        return unplayableReason(style(), pose());
    return "";
}

std::size_t Animation::frameCount() const
{
    return hasPose() ? frameCountOf(pose()) : 0;
}

const nlohmann::json& Animation::style() const
{
    return styleOf(mLayouts, mStyleName);
}

const nlohmann::json& Animation::pose() const
{
    return poseOf(mLayouts, mStyleName, mPoseName);
}

} // namespace quelvo
