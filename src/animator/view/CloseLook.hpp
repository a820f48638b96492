#pragma once

#include "animator/model/PoseClock.hpp"

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace quelvo
{

class Animation;
class Canvas;
class SheetOverview;

/// Looking closely at the animation: playing, pausing and stepping the pose
/// (its own clock, or in the all-poses view every pose's), and what the
/// canvas shows of the pose each step (the current frame,
/// its onion skin neighbours, or every pose of the style, each on its own
/// pose clock, all stepped together). Works on every kind of pose the model
/// holds, grid or imported. Knows nothing of the UI.
class CloseLook
{
public:
    /// Over the given parts, which must outlive it.
    CloseLook(Animation& animation, Canvas& canvas);

    /// Plays on (Animation::play) / pauses.
    void play();
    void pause();

    /// Pauses a playing pose; plays a paused one.
    void playPause();

    /// Pauses and steps `delta` frames, wrapping within the pose; in the
    /// all-poses view every pose steps alike.
    void stepFrame(int delta);

    /// Pauses and shows `frame` of the pose (clamped to its frames); in the
    /// all-poses view every pose shows its entry `frame`, or its last.
    void showFrame(int frame);

    /// Shows the first / last frame, in the all-poses view of every pose.
    void showFirstFrame();
    void showLastFrame();

    /// Shows every pose of the style at once (`on`), each on its own clock
    /// from the frame the selected one showed, or the selected pose alone
    /// from the frame its clock reached.
    void setAllPoses(bool on);

    /// One update step while a sheet is open: the pose's clock, or in the
    /// all-poses view every pose's clock, which run while the animation is
    /// not paused.
    void update(sf::Time dt);

    /// Gives the canvas what to show: nothing without an open sheet
    /// (`sheetOpen` false), else the current cell and its neighbours, and the
    /// style's poses with the selected one marked.
    void show(bool sheetOpen);

    /// While `overview` is shown, gives it the style's cells as the sheet is
    /// cut, the pose's in play order and the frame shown, and has the canvas
    /// draw it; else the canvas draws no overview.
    void showOverview(SheetOverview& overview);

    /// A click on the canvas pixel (x, y): in the all-poses view, selects the
    /// pose under it (keeping the clock). Returns whether one was selected.
    bool clickCanvas(int x, int y);

    /// The entry pose `index` of the selected style shows in the all-poses
    /// view now; 0 for a pose that cannot be played.
    int allPosesFrame(int index) const;

private:
    // One clock per pose of the selected style, all at the selected pose's
    // position, when the style changed since they were set (or `restart`).
    void matchClocks(bool restart);
    // Moves every pose's clock to show its entry `entry` (its last for -1).
    void showEntryEverywhere(long long entry);

    // What the Sheet view was last given its cells for.
    struct OverviewKey
    {
        bool given = false;
        std::uint64_t modelRevision = 0;
        std::string style;
        sf::Vector2u sheetSize;
        std::vector<int> cells;

        bool operator==(const OverviewKey& other) const
        {
            return given == other.given && modelRevision == other.modelRevision &&
                   style == other.style && sheetSize == other.sheetSize && cells == other.cells;
        }
    };

    Animation& mAnimation;
    Canvas& mCanvas;
    OverviewKey mOverviewOf;
    std::string mClocksStyle;
    std::vector<PoseClock> mClocks;
};

} // namespace quelvo
