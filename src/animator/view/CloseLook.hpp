#pragma once

#include "animator/model/PoseClock.hpp"
#include "animator/view/ViewKeys.hpp"

#include <SFML/System/Time.hpp>

#include <string>
#include <vector>

namespace quelvo
{

class Animation;
class Canvas;

/// Looking closely at the animation: the view commands of the keys and the
/// panel, and what the canvas shows of the pose each step (the current frame,
/// its onion skin neighbours, or every pose of the style, each on its own
/// pose clock, all stepped together). Works on every kind of pose the model
/// holds, grid or imported. Knows nothing of the UI.
class CloseLook
{
public:
    /// Over the given parts, which must outlive it.
    CloseLook(Animation& animation, Canvas& canvas);

    /// Carries out `command`: play/pause as the buttons do, frame steps
    /// (pausing, wrapping within the pose), first/last frame, zoom in/out/fit,
    /// and the view toggles.
    void apply(ViewCommand command);

    /// One update step while a sheet is open: the pose's clock, or in the
    /// all-poses view every pose's clock, which run while the animation is
    /// not paused.
    void update(sf::Time dt);

    /// Gives the canvas what to show: nothing without an open sheet
    /// (`sheetOpen` false), else the current cell and its neighbours, and the
    /// style's poses with the selected one marked.
    void show(bool sheetOpen);

    /// A click on the canvas pixel (x, y): in the all-poses view, selects the
    /// pose under it (keeping the clock). Returns whether one was selected.
    bool clickCanvas(int x, int y);

    /// The entry pose `index` of the selected style shows in the all-poses
    /// view now; 0 for a pose that cannot be played.
    int allPosesFrame(int index) const;

private:
    void stepFrame(int delta);
    void setAllPoses(bool on);
    // One clock per pose of the selected style, all at the selected pose's
    // position, when the style changed since they were set (or `restart`).
    void matchClocks(bool restart);
    // Moves every pose's clock to show its entry `entry` (its last for -1).
    void showEntryEverywhere(long long entry);

    Animation& mAnimation;
    Canvas& mCanvas;
    std::string mClocksStyle;
    std::vector<PoseClock> mClocks;
};

} // namespace quelvo
