/*
 * Runs the selected pose on the animation's own clock, or all poses of its style on mClocks, which
 * holds one clock per pose in the style's order. Stepping, jumping and update() move the clocks,
 * and show() then turns their positions into frames, marks and tiles for the canvas. The clocks
 * are matched to the selected style lazily, so code that indexes style->poses by clock calls
 * matchClocks() first; allPosesFrame() is const and checks the match instead. The overview keeps a
 * key of what it was last given, so that its cell list is rebuilt only on a change.
 */
#include "animator/view/CloseLook.hpp"

#include "animator/model/Animation.hpp"
#include "animator/view/Canvas.hpp"
#include "animator/view/SheetOverview.hpp"
#include "animator/view/ViewGeometry.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace quelvo
{

namespace
{

int lastFrameOf(std::size_t count)
{
    // Capped before the cast so that the count fits an int: 5 gives 4, and 0 gives -1.
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX)) - 1;
}

// Entry `entry` of `pose` on the sheet; an empty frame for -1.
FrameRect entryFrame(const PlayedStyle& style, const PlayedPose& pose, long long entry,
                     const sf::Vector2u& sheetSize)
{
    if (entry < 0 || static_cast<std::size_t>(entry) >= pose.cells.size())
        return {};
    return style.frameOfEntry(pose, static_cast<std::size_t>(entry), sheetSize);
}

} // namespace

CloseLook::CloseLook(Animation& animation, Canvas& canvas)
    : mAnimation(animation), mCanvas(canvas), mClocksStyle(), mClocks()
{
}

void CloseLook::play()
{
    mAnimation.play();
}

void CloseLook::pause()
{
    mAnimation.pause();
}

void CloseLook::playPause()
{
    if (mAnimation.isPaused())
        play();
    else
        pause();
}

void CloseLook::showFirstFrame()
{
    mAnimation.setFrame(0);
    showEntryEverywhere(0);
}

void CloseLook::showLastFrame()
{
    mAnimation.setFrame(lastFrameOf(mAnimation.frameCount()));
    showEntryEverywhere(-1);
}

void CloseLook::showFrame(int frame)
{
    mAnimation.pause();
    mAnimation.setFrame(frame);
    // A negative frame must become 0 here, because showEntryEverywhere() takes a negative entry to
    // mean the last one.
    showEntryEverywhere(std::max(frame, 0));
}

void CloseLook::matchClocks(bool restart)
{
    const PlayedStyle* style = mAnimation.playedStyle();
    const std::size_t count = style ? style->poses.size() : 0;
    // The count is compared as well as the name, since a style can keep its name while its number
    // of poses changes. Once this method returns there are as many clocks as poses, and none
    // without a style, which is why callers loop over the clocks without testing the style
    // pointer.
    if (!restart && mClocksStyle == mAnimation.styleName() && mClocks.size() == count)
        return;
    mClocksStyle = mAnimation.styleName();
    // Replaces existing clocks too, where a resize would keep their old state.
    mClocks.assign(count, PoseClock());
    // Every pose starts where the selected one is, as far as its own play
    // reaches.
    for (std::size_t i = 0; i < count; ++i)
        mClocks[i].position = movedBy(style->poses[i], mAnimation.position(), 0);
}

void CloseLook::showEntryEverywhere(long long entry)
{
    const PlayedStyle* style = mAnimation.playedStyle();
    matchClocks(false);
    for (std::size_t i = 0; i < mClocks.size(); ++i)
    {
        const PlayedPose& pose = style->poses[i];
        // Without cells, the size() - 1 below would wrap round to a huge index.
        if (pose.cells.empty())
            continue;
        // A pose too short for the asked entry stays on its last one: entry 7 in a pose of 4 cells
        // becomes 3.
        const std::size_t shown =
            entry < 0 ? pose.cells.size() - 1 : static_cast<std::size_t>(entry);
        mClocks[i] = PoseClock();
        mClocks[i].position = positionOf(pose, std::min(shown, pose.cells.size() - 1));
    }
}

void CloseLook::setAllPoses(bool on)
{
    ViewOptions options = mCanvas.getOptions();
    // Leaving early matters: switching on twice would otherwise throw away the position each pose
    // had reached.
    if (options.allPoses == on)
        return;
    // The selected pose goes on from the frame it showed, in either view.
    if (on)
    {
        // Restarted even if the clocks still fit the style, as they may date from an earlier use
        // of this view.
        matchClocks(true);
    }
    else
    {
        matchClocks(false);
        // A negative index turns into a huge one in this cast, and the size test below then
        // rejects it.
        const auto selected = static_cast<std::size_t>(mAnimation.selectedPose());
        if (mAnimation.hasPose() && selected < mClocks.size())
            mAnimation.setPosition(mClocks[selected].position);
    }
    options.allPoses = on;
    mCanvas.setOptions(options);
}

void CloseLook::stepFrame(int delta)
{
    mAnimation.pause();
    mAnimation.setFrame(wrapFrame(mAnimation.frame(), delta, mAnimation.frameCount()));
    if (!mCanvas.getOptions().allPoses)
        return;
    const PlayedStyle* style = mAnimation.playedStyle();
    matchClocks(false);
    for (std::size_t i = 0; i < mClocks.size(); ++i)
    {
        // Each pose moves from its own position, so poses that have drifted apart keep their
        // distance.
        mClocks[i].position = movedBy(style->poses[i], mClocks[i].position, delta);
        mClocks[i].elapsed = 0.0;
        mClocks[i].ended = false;
    }
}

void CloseLook::update(sf::Time dt)
{
    if (!mCanvas.getOptions().allPoses)
    {
        // Only this view advances the animation's own clock. In the all-poses view it stands
        // still, which is why setAllPoses(false) copies the selected pose's clock back into it.
        mAnimation.update(dt);
        return;
    }
    // Done before the pause test, so that a style picked while paused gets its clocks as well.
    matchClocks(false);
    if (mAnimation.isPaused())
        return;
    const PlayedStyle* style = mAnimation.playedStyle();
    for (std::size_t i = 0; i < mClocks.size(); ++i)
    {
        if (style->poses[i].playable())
            stepPoseClock(style->poses[i], dt.asSeconds(), mAnimation.frameSpeed(),
                          mAnimation.playbackSpeed(), mClocks[i]);
    }
}

int CloseLook::allPosesFrame(int index) const
{
    const PlayedStyle* style = mAnimation.playedStyle();
    // The name test keeps clocks left over from another style from being read as this one's.
    if (style == nullptr || index < 0 || static_cast<std::size_t>(index) >= style->poses.size() ||
        static_cast<std::size_t>(index) >= mClocks.size() || mClocksStyle != style->name)
        return 0;
    const PlayedPose& pose = style->poses[static_cast<std::size_t>(index)];
    if (!pose.playable())
        return 0;
    return static_cast<int>(entryAt(pose, mClocks[static_cast<std::size_t>(index)].position));
}

void CloseLook::show(bool sheetOpen)
{
    const sf::Vector2u sheetSize = mCanvas.getSheetSize();
    if (!sheetOpen)
    {
        mCanvas.showMarks({});
        mCanvas.showCell({});
        mCanvas.showOnion({}, {});
        mCanvas.showPoses({}, -1);
        return;
    }
    mCanvas.showFrame(mAnimation.currentFrame(sheetSize));

    const PlayedStyle* style = mAnimation.playedStyle();
    const PlayedPose* pose = mAnimation.playedPose();
    FrameRect previous;
    FrameRect next;
    if (mCanvas.getOptions().onionSkin && style && pose && pose->playable())
    {
        const Neighbours around = neighboursAt(*pose, mAnimation.position());
        previous = entryFrame(*style, *pose, around.previous, sheetSize);
        next = entryFrame(*style, *pose, around.next, sheetSize);
    }
    // Both frames are still empty if the onion skin is off, which clears neighbours shown earlier.
    mCanvas.showOnion(previous, next);

    const ViewOptions& options = mCanvas.getOptions();
    ShownMarks marks;
    // Aligning needs the marks even with the boxes hidden, because shownMarks() also works out the
    // aligned corner.
    if ((options.boxes || options.alignToPivot) && style && pose && pose->playable())
        marks = shownMarks(*style, *pose, static_cast<std::size_t>(std::max(mAnimation.frame(), 0)),
                           sheetSize, options.flipHorizontal, options.flipVertical,
                           options.alignToPivot);
    mCanvas.showMarks(std::move(marks));

    std::vector<Canvas::PoseTile> tiles;
    if (mCanvas.getOptions().allPoses && style)
    {
        matchClocks(false);
        for (std::size_t i = 0; i < style->poses.size(); ++i)
        {
            // A pose that cannot be played still gets a tile, so that tile indices stay equal to
            // pose indices for the selection and for clicks.
            const PlayedPose& tilePose = style->poses[i];
            tiles.push_back(
                {tilePose.name,
                 tilePose.playable()
                     ? entryFrame(*style, tilePose, allPosesFrame(static_cast<int>(i)), sheetSize)
                     : FrameRect()});
        }
    }
    // Settled before the tiles are moved away in the next call.
    const bool selected = mAnimation.hasPose() && !tiles.empty();
    mCanvas.showPoses(std::move(tiles), selected ? mAnimation.selectedPose() : -1);
}

void CloseLook::showOverview(SheetOverview& overview)
{
    if (!overview.isShown())
    {
        mCanvas.setOverview(nullptr);
        // The empty key has `given` false and so differs from any key built below, which makes the
        // next opening send the cells again.
        mOverviewOf = {};
        return;
    }
    // A style's cells may be tens of thousands: worked out again only when
    // the styles, the selection, the sheet or the pose's cells changed.
    const sf::Vector2u size = mCanvas.getSheetSize();
    OverviewKey key{true, mAnimation.modelRevision(), mAnimation.styleName(), size,
                    mAnimation.playedCells()};
    if (!(key == mOverviewOf))
    {
        const PlayedStyle* style = mAnimation.playedStyle();
        overview.show(size, style ? style->cellRects(size) : std::vector<sf::IntRect>(), key.cells);
        // Moved only after key.cells has been handed over above.
        mOverviewOf = std::move(key);
    }
    // Outside the key test, since the frame changes as the pose plays while the cells stay the
    // same.
    overview.showFrame(mAnimation.currentFrame(size));
    mCanvas.setOverview(&overview);
}

bool CloseLook::clickCanvas(int x, int y)
{
    const int pose = mCanvas.poseAt(x, y);
    if (pose < 0 || static_cast<std::size_t>(pose) >= mAnimation.poses().size())
        return false;
    // Remembered so that a paused view is still paused after the pick, whatever pickPose() does to
    // the play state.
    const bool paused = mAnimation.isPaused();
    mAnimation.pickPose(pose);
    if (paused)
        mAnimation.pause();
    return true;
}

} // namespace quelvo
