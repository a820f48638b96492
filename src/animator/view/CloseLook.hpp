#pragma once

#include "animator/view/ViewGeometry.hpp"
#include "animator/view/ViewKeys.hpp"

#include <SFML/System/Time.hpp>

namespace quelvo
{

class Animation;
class Canvas;

/// Looking closely at the animation: the view commands of the keys and the
/// panel, and what the canvas shows of the pose each step (the current cell,
/// its onion skin neighbours, or every pose of the style driven by one
/// clock). Knows nothing of the UI.
class CloseLook
{
public:
    /// Over the given parts, which must outlive it.
    CloseLook(Animation& animation, Canvas& canvas);

    /// Carries out `command`: play/pause as the buttons do, frame steps
    /// (pausing, wrapping within the pose), first/last frame, zoom in/out/fit,
    /// and the view toggles.
    void apply(ViewCommand command);

    /// One update step while a sheet is open: the pose's frame clock, or in
    /// the all-poses view the one clock of every pose, which runs while the
    /// animation is not paused.
    void update(sf::Time dt);

    /// Gives the canvas what to show: nothing without an open sheet
    /// (`sheetOpen` false), else the current cell and its neighbours, and the
    /// style's poses with the selected one marked.
    void show(bool sheetOpen);

    /// A click on the canvas pixel (x, y): in the all-poses view, selects the
    /// pose under it (keeping the clock). Returns whether one was selected.
    bool clickCanvas(int x, int y);

    /// The frame pose `index` of the selected style shows in the all-poses
    /// view now.
    int allPosesFrame(int index) const;

    /// Steps of the all-poses clock.
    std::int64_t ticks() const { return mClock.ticks(); }

private:
    void stepFrame(int delta);
    void setAllPoses(bool on);

    Animation& mAnimation;
    Canvas& mCanvas;
    AllPosesClock mClock;
};

} // namespace quelvo
