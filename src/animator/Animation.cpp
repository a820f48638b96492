/*
 * Keeps the selected style and pose of a layouts JSON and plays the pose's frames. Each change of
 * selection ends in refresh(), which works out the note, the frame count and whether the pose can
 * play; update() and currentCell() rely on those results. Picks start again from frame 0, while
 * selectByIndex() and setLayouts() leave the frame and pause state alone, so mFrame may lie past
 * the new pose's end.
 */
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

// Needs a count of 1 or more: 5 gives 4. The cap keeps a huge count within int.
int lastFrameOf(std::size_t count)
{
    return static_cast<int>(std::min<std::size_t>(count, INT32_MAX) - 1);
}

} // namespace

// mStyles is built from mLayouts, which must therefore stay declared before it in the class.
Animation::Animation(nlohmann::json layouts, int frameSpeed)
    : mLayouts(std::move(layouts)), mStyles(keysOf(mLayouts)), mSelectedStyle(0), mStyleName(),
      mPoses(), mSelectedPose(0), mPoseName(), mFrame(0), mPaused(false), mFrameSpeed(frameSpeed),
      mFrameTime(0.f), mNote(), mFrameCount(0), mPlayable(false)
{
}

// A name that is found beats its index: a style saved at 2 and now at 0 is selected at 0. An empty
// or unknown name falls back to the index.
void Animation::restoreSelection(int styleIndex, int poseIndex, const std::string& styleName,
                                 const std::string& poseName)
{
    const auto named = std::find(mStyles.begin(), mStyles.end(), styleName);
    if (!styleName.empty() && named != mStyles.end())
        styleIndex = static_cast<int>(named - mStyles.begin());
    // The style goes first because this fills mPoses, where the pose name is looked up.
    selectByIndex(styleIndex, poseIndex);
    const auto pose = std::find(mPoses.begin(), mPoses.end(), poseName);
    if (!poseName.empty() && pose != mPoses.end())
        selectByIndex(styleIndex, static_cast<int>(pose - mPoses.begin()));
}

void Animation::setLayouts(nlohmann::json layouts)
{
    std::vector<std::string> styles = keysOf(layouts);
    // Copies, since selectByIndex() clears both members while restoreSelection() still needs the
    // pose name.
    const std::string styleName = mStyleName;
    const std::string poseName = mPoseName;
    mLayouts = std::move(layouts);
    mStyles = std::move(styles);
    restoreSelection(mSelectedStyle, mSelectedPose, styleName, poseName);
}

void Animation::selectByIndex(int styleIndex, int poseIndex)
{
    mSelectedStyle = styleIndex;
    mSelectedPose = poseIndex;
    mStyleName.clear();
    mPoses.clear();
    mPoseName.clear();
    if (isIndexOf(styleIndex, mStyles))
        mStyleName = mStyles[static_cast<std::size_t>(styleIndex)];
    // at() throws on a missing key, so styleProblem() is asked before the poses are read.
    if (!mStyleName.empty() && poseIndex >= 0 && styleProblem(mStyleName, style()).empty())
    {
        mPoses = keysOf(style().at("poses"));
        if (isIndexOf(poseIndex, mPoses))
            mPoseName = mPoses[static_cast<std::size_t>(poseIndex)];
    }
    refresh();
}

void Animation::pickStyle(int index)
{
    if (!isIndexOf(index, mStyles))
        return;
    mSelectedStyle = index;
    mStyleName = mStyles[static_cast<std::size_t>(index)];
    mPoses.clear();
    mSelectedPose = 0;
    if (styleProblem(mStyleName, style()).empty())
        mPoses = keysOf(style().at("poses"));
    mPoseName = mPoses.empty() ? std::string() : mPoses.front();
    refresh();
    restart();
}

void Animation::pickPose(int index)
{
    if (!isIndexOf(index, mPoses))
        return;
    mSelectedPose = index;
    mPoseName = mPoses[static_cast<std::size_t>(index)];
    refresh();
    restart();
}

void Animation::refresh()
{
    mNote.clear();
    mFrameCount = 0;
    mPlayable = false;
    if (mStyleName.empty())
        return;
    mNote = styleProblem(mStyleName, style());
    if (!mNote.empty())
        return;
    if (mPoses.empty() && mPoseName.empty())
    {
        mNote = "This style has no poses.";
        return;
    }
    if (mPoseName.empty())
        return;
    mNote = poseProblem(mStyleName, mPoseName, pose());
    if (!mNote.empty())
        return;
    // Counted before the playable test, so a pose that cannot play still reports its frames.
    mFrameCount = frameCountOf(pose());
    mNote = unplayableReason(style(), pose());
    mPlayable = mNote.empty();
}

void Animation::play()
{
    // Without a pose there is no last frame to restart from.
    if (mFrameCount > 0 && static_cast<std::size_t>(mFrame) == mFrameCount - 1 && !loopsOf(pose()))
        restart();
    else
        mPaused = false;
}

void Animation::restart()
{
    mPaused = false;
    mFrame = 0;
}

// With 6 frames, 9 becomes 5 and -1 becomes 0; without frames mFrame stays as it was.
void Animation::setFrame(int frame)
{
    if (mFrameCount > 0)
        mFrame = std::clamp(frame, 0, lastFrameOf(mFrameCount));
}

void Animation::update(sf::Time dt)
{
    // A grid without cells or a pose without frames has nothing to step
    // through: the clock stands still rather than divide by zero.
    if (mPaused || !mPlayable)
        return;
    stepFrameClock(pose(), dt.asSeconds(), mFrameSpeed, mFrame, mFrameTime, mPaused);
}

sf::IntRect Animation::currentCell(const sf::Vector2u& sheetSize) const
{
    if (!mPlayable)
        return {};
    // With mFrame at 7 and 4 frames, frame 3 is shown and mFrame stays 7.
    const int frame = std::clamp(mFrame, 0, lastFrameOf(mFrameCount));
    return cellRect(sheetSize, gridOf(style()), cellOf(pose(), static_cast<std::size_t>(frame)));
}

// Also empty while no style or pose is selected, so an empty note alone does not mean playable.
std::string Animation::unplayableNote() const
{
    return mNote;
}

std::size_t Animation::frameCount() const
{
    return mFrameCount;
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
