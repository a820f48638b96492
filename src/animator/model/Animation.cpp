#include "animator/model/Animation.hpp"

#include "animator/model/SheetLayout.hpp"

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

// The layouts with the imported styles they do not name.
nlohmann::json merged(const nlohmann::json& layouts, const nlohmann::json& imported)
{
    nlohmann::json played = layouts;
    for (const auto& style : imported.items())
    {
        if (!played.contains(style.key()))
            played[style.key()] = style.value();
    }
    return played;
}

std::vector<std::string> poseNamesOf(const PlayedStyle* style)
{
    std::vector<std::string> names;
    if (style == nullptr || !style->problem.empty())
        return names;
    for (const PlayedPose& pose : style->poses)
        names.push_back(pose.name);
    return names;
}

const nlohmann::json scNull;

} // namespace

Animation::Animation(nlohmann::json layouts, int frameSpeed)
    : mLayouts(std::move(layouts)), mImported(nlohmann::json::object()),
      mPlayed(merged(mLayouts, mImported)), mModel(buildPlayModel(mPlayed)),
      mStyles(keysOf(mPlayed)), mSelectedStyle(0), mStyleName(), mPoses(), mSelectedPose(0),
      mPoseName(), mLastPoseName(), mFrame(0), mPaused(false), mFrameSpeed(frameSpeed),
      mPlaybackSpeed(100), mClock(), mPosesByStyle(), mNote(), mFrameCount(0), mPlayable(false),
      mTimed(false), mPlayLength(0)
{
}

void Animation::restoreSelection(int styleIndex, int poseIndex, const std::string& styleName,
                                 const std::string& poseName)
{
    const auto named = std::find(mStyles.begin(), mStyles.end(), styleName);
    if (!styleName.empty() && named != mStyles.end())
        styleIndex = static_cast<int>(named - mStyles.begin());
    selectByIndex(styleIndex, poseIndex);
    const auto pose = std::find(mPoses.begin(), mPoses.end(), poseName);
    if (!poseName.empty() && pose != mPoses.end())
        selectByIndex(styleIndex, static_cast<int>(pose - mPoses.begin()));
}

void Animation::setLayouts(nlohmann::json layouts)
{
    keysOf(layouts);
    replaceStyles(std::move(layouts), mImported);
}

void Animation::setImportedStyles(nlohmann::json styles)
{
    keysOf(styles);
    replaceStyles(mLayouts, std::move(styles));
}

void Animation::replaceStyles(nlohmann::json layouts, nlohmann::json imported)
{
    nlohmann::json played = merged(layouts, imported);
    std::vector<std::string> styles = keysOf(played);
    PlayModel model = buildPlayModel(played);
    const std::string styleName = mStyleName;
    const std::string poseName = mPoseName.empty() ? mLastPoseName : mPoseName;
    mLayouts = std::move(layouts);
    mImported = std::move(imported);
    mPlayed = std::move(played);
    mModel = std::move(model);
    ++mModelRevision;
    mStyles = std::move(styles);
    restoreSelection(mSelectedStyle, mSelectedPose, styleName, poseName);
}

int Animation::claimingStyle(const std::string& name) const
{
    const auto claiming = std::find_if(mStyles.begin(), mStyles.end(),
                                       [&](const std::string& style)
                                       { return claimsSheet(mPlayed.at(style), name); });
    return claiming == mStyles.end() ? -1 : static_cast<int>(claiming - mStyles.begin());
}

bool Animation::sheetOpened(const std::string& name)
{
    const int claiming = claimingStyle(name);
    if (claiming < 0)
        return false;
    const std::string& style = mStyles[static_cast<std::size_t>(claiming)];
    if (style == mStyleName)
        return true;
    // Picking the style makes its first pose the one last used.
    const auto remembered = mPosesByStyle.find(style);
    const std::string poseName = remembered == mPosesByStyle.end() ? "" : remembered->second;
    pickStyle(claiming);
    const auto pose = std::find(mPoses.begin(), mPoses.end(), poseName);
    if (!poseName.empty() && pose != mPoses.end())
        pickPose(static_cast<int>(pose - mPoses.begin()));
    return true;
}

const nlohmann::json& Animation::styleNamed(const std::string& name) const
{
    const auto style = mPlayed.find(name);
    return style == mPlayed.end() ? scNull : *style;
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
    if (!mStyleName.empty() && poseIndex >= 0)
    {
        mPoses = poseNamesOf(playedStyle());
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
    mPoses = poseNamesOf(playedStyle());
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
    if (!mPoseName.empty())
        mLastPoseName = mPoseName;
    const PlayedStyle* played = playedStyle();
    // Only a style that can claim sheets is ever chosen by one, so only its
    // pose is worth remembering.
    if (!mPoseName.empty() && played && played->claimsSheets)
        mPosesByStyle[mStyleName] = mPoseName;
    mNote.clear();
    mFrameCount = 0;
    mPlayable = false;
    mTimed = false;
    mPlayLength = 0;
    if (played == nullptr)
        return;
    mNote = played->problem;
    if (!mNote.empty())
        return;
    if (mPoses.empty() && mPoseName.empty())
    {
        mNote = "This style has no poses.";
        return;
    }
    const PlayedPose* pose = playedPose();
    if (pose == nullptr)
        return;
    mNote = pose->problem;
    mFrameCount = pose->cells.size();
    mTimed = pose->timed;
    mPlayLength = playLength(*pose);
    mPlayable = pose->playable();
    // The position decides the frame: a reversed pose starts on its last.
    if (mFrameCount > 0)
        showPosition();
}

void Animation::play()
{
    // Without a pose there is no last frame to restart from; a pose that
    // loops has none either.
    if (mPlayLength > 0 && mClock.position + 1 >= mPlayLength)
        restart();
    else
        mPaused = false;
}

void Animation::restart()
{
    mPaused = false;
    mClock.position = 0;
    mClock.ended = false;
    showPosition();
}

void Animation::showPosition()
{
    const PlayedPose* pose = playedPose();
    mFrame =
        pose && !pose->cells.empty()
            ? static_cast<int>(std::min<std::size_t>(entryAt(*pose, mClock.position), INT32_MAX))
            : 0;
}

void Animation::setFrame(int frame)
{
    if (mFrameCount == 0)
        return;
    mFrame = std::clamp(frame, 0, lastFrameOf(mFrameCount));
    mClock.position = positionOf(*playedPose(), static_cast<std::size_t>(mFrame));
    mClock.ended = false;
}

void Animation::setPosition(std::size_t position)
{
    if (mFrameCount == 0)
        return;
    mClock.position = movedBy(*playedPose(), position, 0);
    mClock.elapsed = 0.0;
    mClock.ended = false;
    showPosition();
}

void Animation::update(sf::Time dt)
{
    // A grid without cells or a pose without frames has nothing to step
    // through: the clock stands still rather than divide by zero.
    if (mPaused || !mPlayable)
        return;
    const std::size_t before = mClock.position;
    stepPoseClock(*playedPose(), dt.asSeconds(), mFrameSpeed, mPlaybackSpeed, mClock);
    if (mClock.position != before || mClock.ended)
        showPosition();
    if (mClock.ended)
    {
        mClock.ended = false;
        mPaused = true;
    }
}

FrameRect Animation::currentFrame(const sf::Vector2u& sheetSize) const
{
    if (!mPlayable)
        return {};
    const int frame = std::clamp(mFrame, 0, lastFrameOf(mFrameCount));
    return playedStyle()->frameOfEntry(*playedPose(), static_cast<std::size_t>(frame), sheetSize);
}

std::string Animation::unplayableNote() const
{
    return mNote;
}

std::vector<int> Animation::poseCells() const
{
    const PlayedPose* pose = playedPose();
    return pose ? pose->cells : std::vector<int>();
}

std::vector<int> Animation::playedCells() const
{
    const PlayedPose* pose = playedPose();
    if (pose == nullptr || !mPlayable)
        return poseCells();
    std::vector<int> cells;
    for (std::size_t entry : playOrder(*pose))
        cells.push_back(pose->cells[entry]);
    return cells;
}

const PlayedPose* Animation::playedPose() const
{
    const PlayedStyle* style = playedStyle();
    return style && !mPoseName.empty() ? style->pose(mPoseName) : nullptr;
}

std::size_t Animation::frameCount() const
{
    return mFrameCount;
}

} // namespace quelvo
