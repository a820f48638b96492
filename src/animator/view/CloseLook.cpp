#include "animator/view/CloseLook.hpp"

#include "animator/model/Animation.hpp"
#include "animator/view/Canvas.hpp"
#include "animator/model/SheetLayout.hpp"
#include "animator/model/StyleFrames.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace quelvo
{

namespace
{

// The pose `pose` of the animation's style when it can be played: its frames
// are numbers, its loop flag a boolean, its grid has cells.
const nlohmann::json* playablePose(const Animation& animation, const std::string& pose)
{
    const nlohmann::json& layouts = animation.getLayouts();
    const std::string& style = animation.styleName();
    if (style.empty() || !layouts.contains(style) ||
        !styleProblem(style, layouts.at(style)).empty())
        return nullptr;
    const nlohmann::json& value = styleOf(layouts, style).at("poses");
    if (!value.contains(pose) || !poseProblem(style, pose, value.at(pose)).empty() ||
        !unplayableReason(styleOf(layouts, style), value.at(pose)).empty())
        return nullptr;
    return &value.at(pose);
}

sf::IntRect cellAt(const Animation& animation, const nlohmann::json& pose, int frame,
                   const sf::Vector2u& sheetSize)
{
    const nlohmann::json& style = styleOf(animation.getLayouts(), animation.styleName());
    return frameOf(style, sheetSize, cellOf(pose, static_cast<std::size_t>(frame))).source;
}

int lastFrameOf(std::size_t count)
{
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX)) - 1;
}

} // namespace

CloseLook::CloseLook(Animation& animation, Canvas& canvas)
    : mAnimation(animation), mCanvas(canvas), mClock()
{
}

void CloseLook::apply(ViewCommand command)
{
    ViewOptions options = mCanvas.getOptions();
    switch (command)
    {
    case ViewCommand::PlayPause:
        if (mAnimation.isPaused())
            mAnimation.play();
        else
            mAnimation.pause();
        return;
    case ViewCommand::StepBack:
        stepFrame(-1);
        return;
    case ViewCommand::StepForward:
        stepFrame(1);
        return;
    case ViewCommand::FirstFrame:
        mAnimation.setFrame(0);
        mClock.setTicks(0);
        return;
    case ViewCommand::LastFrame:
        mAnimation.setFrame(lastFrameOf(mAnimation.frameCount()));
        mClock.setTicks(std::max(lastFrameOf(mAnimation.frameCount()), 0));
        return;
    case ViewCommand::ZoomIn:
        mCanvas.zoomByWheel(1.f);
        return;
    case ViewCommand::ZoomOut:
        mCanvas.zoomByWheel(-1.f);
        return;
    case ViewCommand::FitZoom:
        mCanvas.fitZoom();
        return;
    case ViewCommand::TogglePixelGrid:
        options.pixelGrid = !options.pixelGrid;
        break;
    case ViewCommand::ToggleOnionSkin:
        options.onionSkin = !options.onionSkin;
        break;
    case ViewCommand::ToggleFlipHorizontal:
        options.flipHorizontal = !options.flipHorizontal;
        break;
    case ViewCommand::ToggleCheckerboard:
        options.checkerboard = !options.checkerboard;
        break;
    case ViewCommand::ToggleAllPoses:
        setAllPoses(!options.allPoses);
        return;
    case ViewCommand::None:
        return;
    }
    mCanvas.setOptions(options);
}

void CloseLook::setAllPoses(bool on)
{
    ViewOptions options = mCanvas.getOptions();
    if (options.allPoses == on)
        return;
    // The selected pose goes on from the frame it showed, in either view.
    if (on)
        mClock.setTicks(mAnimation.frame());
    else if (const nlohmann::json* pose = playablePose(mAnimation, mAnimation.poseName()))
        mAnimation.setFrame(poseFrameAt(mClock.ticks(), frameCountOf(*pose), loopsOf(*pose)));
    options.allPoses = on;
    mCanvas.setOptions(options);
}

void CloseLook::stepFrame(int delta)
{
    mAnimation.pause();
    mAnimation.setFrame(wrapFrame(mAnimation.frame(), delta, mAnimation.frameCount()));
    if (mCanvas.getOptions().allPoses)
        mClock.setTicks(mClock.ticks() + delta);
}

void CloseLook::update(sf::Time dt)
{
    if (!mCanvas.getOptions().allPoses)
    {
        mAnimation.update(dt);
        return;
    }
    if (!mAnimation.isPaused())
        mClock.update(dt, mAnimation.frameSpeed());
}

int CloseLook::allPosesFrame(int index) const
{
    const std::vector<std::string>& poses = mAnimation.poses();
    if (index < 0 || static_cast<std::size_t>(index) >= poses.size())
        return 0;
    const nlohmann::json* pose = playablePose(mAnimation, poses[static_cast<std::size_t>(index)]);
    return pose ? poseFrameAt(mClock.ticks(), frameCountOf(*pose), loopsOf(*pose)) : 0;
}

void CloseLook::show(bool sheetOpen)
{
    const sf::Vector2u sheetSize = mCanvas.getSheetSize();
    if (!sheetOpen)
    {
        mCanvas.showCell({});
        mCanvas.showOnion({}, {});
        mCanvas.showPoses({}, -1);
        return;
    }
    mCanvas.showFrame(mAnimation.currentFrame(sheetSize));

    sf::IntRect previous;
    sf::IntRect next;
    const nlohmann::json* pose =
        mCanvas.getOptions().onionSkin ? playablePose(mAnimation, mAnimation.poseName()) : nullptr;
    if (pose)
    {
        const sf::Vector2i around =
            onionFrames(mAnimation.frame(), frameCountOf(*pose), loopsOf(*pose));
        if (around.x >= 0)
            previous = cellAt(mAnimation, *pose, around.x, sheetSize);
        if (around.y >= 0)
            next = cellAt(mAnimation, *pose, around.y, sheetSize);
    }
    mCanvas.showOnion(previous, next);

    std::vector<Canvas::PoseTile> tiles;
    if (mCanvas.getOptions().allPoses)
    {
        const std::vector<std::string>& poses = mAnimation.poses();
        for (std::size_t i = 0; i < poses.size(); ++i)
        {
            const nlohmann::json* tilePose = playablePose(mAnimation, poses[i]);
            tiles.push_back({poses[i], tilePose
                                           ? cellAt(mAnimation, *tilePose,
                                                    allPosesFrame(static_cast<int>(i)), sheetSize)
                                           : sf::IntRect()});
        }
    }
    const bool selected = mAnimation.hasPose() && !tiles.empty();
    mCanvas.showPoses(std::move(tiles), selected ? mAnimation.selectedPose() : -1);
}

bool CloseLook::clickCanvas(int x, int y)
{
    const int pose = mCanvas.poseAt(x, y);
    if (pose < 0 || static_cast<std::size_t>(pose) >= mAnimation.poses().size())
        return false;
    const bool paused = mAnimation.isPaused();
    mAnimation.pickPose(pose);
    if (paused)
        mAnimation.pause();
    return true;
}

} // namespace quelvo
