#pragma once

#include "animator/model/PlayModel.hpp"
#include "animator/model/PoseClock.hpp"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quelvo
{

/// The animation of one pose of a sheet style: the layouts, the selected
/// style and pose, the current frame, play/pause, the speed and the frame
/// clock. Knows nothing of windows or the UI. A style or pose whose data is
/// missing or of the wrong kind is never read past that point: it cannot be
/// played, and unplayableNote() says why.
///
/// Selections are kept as the panel's combos hold them: an index into the
/// name list (possibly outside it, as stored) and the name it chose (empty
/// when none).
class Animation
{
public:
    /// The animation over `layouts`, nothing selected, playing, at frame 0.
    /// Throws the JSON library's type error when `layouts` is not an object.
    explicit Animation(nlohmann::json layouts = nlohmann::json::object(), int frameSpeed = 6);

    /// Selects the stored style and pose. A stored name that names a style
    /// (a pose of the chosen style) wins over the index, and the index is
    /// corrected to it; otherwise a negative style index selects nothing, a
    /// negative pose index, or an index outside its list, selects no pose, and
    /// the indices are kept as given (so they are stored back as they were).
    /// The animation is not restarted.
    void restoreSelection(int styleIndex, int poseIndex, const std::string& styleName = "",
                          const std::string& poseName = "");

    /// Plays from `layouts` from now on, keeping the style and the pose by
    /// name; a name that is gone falls back to the index as at start. The
    /// frame and the clock go on. Throws the JSON library's type error, and
    /// changes nothing, when `layouts` is not an object.
    void setLayouts(nlohmann::json layouts);

    /// The styles read from the sheets' own descriptions (an object of styles
    /// listing rectangles, see StyleFrames), offered beside the layouts' own;
    /// a layout style of the same name wins. The selection is kept by name as
    /// for setLayouts. Throws the JSON library's type error, and changes
    /// nothing, when `styles` is not an object.
    void setImportedStyles(nlohmann::json styles);

    /// A count that grows whenever the styles are built again (new layouts
    /// or imported styles): what was worked out from them is old then.
    std::uint64_t modelRevision() const { return mModelRevision; }

    /// The first style in list order that claims the sheet `name`
    /// (StyleFrames' claimsSheet); -1 when none does. The window and the
    /// command line's export both choose by it.
    int claimingStyle(const std::string& name) const;

    /// The sheet `name` was opened: claimingStyle() is selected, with the pose last used with
    /// that style (its first pose when none was, or that one is gone), and
    /// the animation restarts. Returns whether a style claimed it; without
    /// one, or when it is already selected, the selection stays.
    bool sheetOpened(const std::string& name);

    /// The pose last used with each style that claims sheets, by name, as
    /// stored between runs.
    const std::map<std::string, std::string>& posesByStyle() const { return mPosesByStyle; }
    void setPosesByStyle(std::map<std::string, std::string> poses)
    {
        mPosesByStyle = std::move(poses);
    }

    /// Picks style `index` (inside the list), fills the pose list, selects
    /// its first pose (none when it has none) and restarts.
    void pickStyle(int index);

    /// Picks pose `index` (inside the list) and restarts.
    void pickPose(int index);

    /// Plays on, except on the last frame of a pose that does not loop,
    /// where it restarts.
    void play();

    /// Stops the clock on the frame shown.
    void pause() { mPaused = true; }

    /// Back to frame 0, playing; the gathered time is kept.
    void restart();

    /// Shows `frame`, clamped to the pose's frames; ignored without frames.
    void setFrame(int frame);

    /// Frames per second; any value (0 stands still, negative steps every
    /// update).
    void setFrameSpeed(int frameSpeed) { mFrameSpeed = frameSpeed; }

    /// The factor, in percent, applied to the durations of a timed pose (100
    /// plays them as authored; 0 or less stands still).
    void setPlaybackSpeed(int percent) { mPlaybackSpeed = percent; }
    int playbackSpeed() const { return mPlaybackSpeed; }

    /// True when the selected pose is timed by its own durations rather than
    /// by Frame Speed.
    bool isTimed() const { return mTimed; }

    /// One update step of `dt` (see PoseClock's stepPoseClock): moves through the pose in
    /// its direction, by Frame Speed or by its durations, wrapping or pausing
    /// at the end as the pose's "loop" says. Does nothing while paused,
    /// without a pose, or for a pose that cannot be played.
    void update(sf::Time dt);

    /// The frame to show of a sheet of `sheetSize` pixels: empty without a
    /// playable pose. The current frame is clamped to the pose.
    FrameRect currentFrame(const sf::Vector2u& sheetSize) const;

    /// currentFrame()'s rectangle of the sheet.
    sf::IntRect currentCell(const sf::Vector2u& sheetSize) const
    {
        return currentFrame(sheetSize).source;
    }

    /// Why the panel cannot play the selection ("This style has no poses.",
    /// a grid without cells, a pose without frames), or an empty text.
    std::string unplayableNote() const;

    /// The layout document the animation plays from (without the imported
    /// styles).
    const nlohmann::json& getLayouts() const { return mLayouts; }
    /// What plays: the layouts' styles and the imported ones they do not
    /// name, built once whenever either changes.
    const PlayModel& model() const { return mModel; }
    /// The selected style as it plays; null without one.
    const PlayedStyle* playedStyle() const { return mModel.style(mStyleName); }
    /// The selected pose as it plays; null without one.
    const PlayedPose* playedPose() const;
    /// The selected pose's position in its play order.
    std::size_t position() const { return mClock.position; }
    /// Shows the pose at `position`, kept within its play (see PoseClock's
    /// movedBy); ignored without frames. The gathered time is dropped.
    void setPosition(std::size_t position);
    /// The style named `name` as it plays (layouts or imported); null when
    /// there is none.
    const nlohmann::json& styleNamed(const std::string& name) const;
    const std::vector<std::string>& styles() const { return mStyles; }
    const std::vector<std::string>& poses() const { return mPoses; }
    int selectedStyle() const { return mSelectedStyle; }
    int selectedPose() const { return mSelectedPose; }
    const std::string& styleName() const { return mStyleName; }
    const std::string& poseName() const { return mPoseName; }
    /// True when a style and one of its poses are selected.
    bool hasPose() const { return !mStyleName.empty() && !mPoseName.empty(); }
    /// Entries of the selected pose's "frames"; 0 without a pose.
    std::size_t frameCount() const;
    int frame() const { return mFrame; }
    /// The selected pose's cell numbers in entry order; empty without frames.
    std::vector<int> poseCells() const;
    /// The selected pose's cell numbers in the order it plays them (one
    /// cycle of a pose that loops, its whole play otherwise); empty when it
    /// cannot be played.
    std::vector<int> playedCells() const;
    bool isPaused() const { return mPaused; }
    int frameSpeed() const { return mFrameSpeed; }
    /// Time gathered towards the next frame: seconds under Frame Speed,
    /// milliseconds for a timed pose.
    float frameTime() const { return static_cast<float>(mClock.elapsed); }

private:
    void selectByIndex(int styleIndex, int poseIndex);
    void refresh();
    void replaceStyles(nlohmann::json layouts, nlohmann::json imported);
    void showPosition();

    nlohmann::json mLayouts;
    nlohmann::json mImported;
    // The layouts with the imported styles they do not name: what plays.
    nlohmann::json mPlayed;
    PlayModel mModel;
    std::uint64_t mModelRevision = 0;
    std::vector<std::string> mStyles;
    int mSelectedStyle;
    std::string mStyleName;
    std::vector<std::string> mPoses;
    int mSelectedPose;
    std::string mPoseName;
    // The last pose that was selected, kept through a reload that broke its
    // style, so that mending the style brings it back.
    std::string mLastPoseName;
    int mFrame;
    bool mPaused;
    int mFrameSpeed;
    int mPlaybackSpeed;
    PoseClock mClock;
    std::map<std::string, std::string> mPosesByStyle;
    // Worked out whenever the selection or the layouts change.
    std::string mNote;
    std::size_t mFrameCount;
    bool mPlayable;
    // Of the selected pose, once its timing members have been checked.
    bool mTimed;
    std::size_t mPlayLength;
};

} // namespace quelvo
