#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>

#include "animator/model/PoseTiming.hpp"
#include "animator/model/StripSelection.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace quelvo
{

/// The layout file as the layout editor changes it: grid styles and their
/// poses, edited in place so that every member the editor does not know stays
/// as it was. Remembers which styles it touched: saving writes the document
/// last read from disk with only those styles replaced (or removed), so a
/// style edited on disk meanwhile and not here is kept as the disk has it.
///
/// Every edit checks its input first and changes nothing when it is refused;
/// the refusals return the line the panel shows, the others an empty text.
///
/// Every edit that changes something can be undone and redone, back to the
/// last time the file was taken from disk (at start, or a change on disk
/// taken in): saving keeps the history, so an edit undone after a save is an
/// unsaved change again.
class LayoutDocument
{
public:
    /// Positions in a pose's "frames" (the frame strip's entries), ascending,
    /// each once.
    using Entries = StripEntries;

    /// The document over `onDisk`, the layout file as read (an object).
    explicit LayoutDocument(nlohmann::json onDisk = nlohmann::json::object());

    /// The document with the edits: what the animation plays.
    const nlohmann::json& edited() const { return mEdited; }

    /// True while there are edits not saved.
    bool isDirty() const { return !mTouched.empty(); }

    /// Why `name` cannot name a new style (or pose of `style` when given):
    /// empty or only blanks, or already used at that level. Empty when it can.
    std::string nameProblem(const std::string& name, const std::string& style = "") const;

    /// A new grid style of `cols` x `rows` (each at least 1) without poses.
    std::string addStyle(const std::string& name, int cols, int rows);
    /// A new style holding `value` as it is (a copy of an imported one).
    std::string addStyle(const std::string& name, nlohmann::json value);
    std::string renameStyle(const std::string& from, const std::string& to);
    void removeStyle(const std::string& name);
    /// Sets the grid of a style, each count at least 1 (smaller ones are raised).
    void setGrid(const std::string& style, int cols, int rows);
    /// Sets the style's "sheets" filter text.
    void setSheets(const std::string& style, const std::string& text);

    /// A new pose without frames that loops.
    std::string addPose(const std::string& style, const std::string& name);
    std::string renamePose(const std::string& style, const std::string& from,
                           const std::string& to);
    void removePose(const std::string& style, const std::string& pose);
    /// Appends cell `cell` to the pose's frames (a cell may repeat). Per-frame
    /// "durations" grow with it, repeating the last.
    void appendFrame(const std::string& style, const std::string& pose, int cell);
    /// Drops the pose's last frame (and its duration); nothing without frames.
    void undoLastFrame(const std::string& style, const std::string& pose);
    /// Empties the pose's frames (and its durations).
    void clearFrames(const std::string& style, const std::string& pose);
    void setLoop(const std::string& style, const std::string& pose, bool loop);

    /// Sets the pose's pivot to `point` (pixels of the whole frame): for
    /// every entry ("pivot") when `entry` is none, else for that entry alone
    /// ("pivots", the other entries keeping the pivot they had, or taking
    /// `point` when they had none). Refused, with a line saying why, for an
    /// entry past the frames or a point that is not finite.
    std::string setPivot(const std::string& style, const std::string& pose,
                         std::optional<std::size_t> entry, sf::Vector2f point);
    /// Drops the pose's own pivot (its style's, if any, serves again).
    void removePivot(const std::string& style, const std::string& pose);
    /// Sets box `name` of entry `entry` to `rect` (of every entry, in one
    /// edit, when `entry` is none), making the box (absent on the other
    /// entries) when it is new. Refused, with a line saying why, for an empty
    /// name, an entry past the frames, a pose without frames or a size under
    /// 1 x 1.
    std::string setBox(const std::string& style, const std::string& pose, const std::string& name,
                       std::optional<std::size_t> entry, const sf::IntRect& rect);
    /// Takes box `name` off entry `entry`, or off the pose when `entry` is
    /// none (and "boxes" with its last box).
    void removeBox(const std::string& style, const std::string& pose, const std::string& name,
                   std::optional<std::size_t> entry);
    // The frame strip. Each edit is refused (false, nothing changed) for a
    // pose that is not there, or an entry past its frames; "durations" keep
    // one entry per frame through all of them.

    /// Puts cell `cell` at entry `at` (at most the number of frames: at the
    /// end), lasting as long as the entry before it (the one after it, when
    /// first) when the pose has "durations".
    bool insertFrame(const std::string& style, const std::string& pose, std::size_t at, int cell);
    /// Moves entry `from` so that it becomes entry `to` (both below the
    /// number of frames), the others keeping their order.
    bool moveFrame(const std::string& style, const std::string& pose, std::size_t from,
                   std::size_t to);
    /// Removes the entries `entries` (not empty).
    bool removeFrames(const std::string& style, const std::string& pose, const Entries& entries);
    /// Makes `entries` last `milliseconds` (a positive whole number). Empty
    /// `entries`, or all of them, write one "duration" for the pose; some of
    /// them write "durations", in which the others keep what they last:
    /// their "durations", the pose's "duration", or `othersMilliseconds` when
    /// the pose had no timing (the Frame Speed interval it played at).
    bool setDurations(const std::string& style, const std::string& pose, const Entries& entries,
                      int milliseconds, int othersMilliseconds);
    /// Drops "durations" and "duration": the pose plays by Frame Speed again.
    bool clearDurations(const std::string& style, const std::string& pose);
    /// Writes the pose's "direction" (a pose without one stays without it
    /// for Forward).
    bool setDirection(const std::string& style, const std::string& pose, Direction direction);
    /// How many times a pose that does not loop plays: `count` of at least 1
    /// written as "repeat", which is left out for 1.
    bool setRepeat(const std::string& style, const std::string& pose, int count);

    /// Takes back the last edit (the one before it on the next call); false
    /// when there is none.
    bool undo();
    /// Does again the last edit undone; false when there is none. An edit
    /// after an undo drops what could be redone.
    bool redo();
    bool canUndo() const { return mHistoryAt > 0; }
    bool canRedo() const { return mHistoryAt + 1 < mHistory.size(); }

    /// True when the style can be edited here: an object with numbers for its
    /// grid and an object of poses (not a sheet's own description).
    bool isEditable(const std::string& style) const;

    /// What saving writes: the document last read from disk with the touched
    /// styles as edited (and those removed left out).
    nlohmann::json toSave() const;

    /// The document last read from disk or saved.
    const nlohmann::json& onDisk() const { return mDisk; }

    /// `written` (toSave() as it was written) is the document on disk now,
    /// with no edits; the history stays.
    void saved(nlohmann::json written);

    /// The file changed on disk to `onDisk`; the same values as the document
    /// last read or saved are no change. Without edits it is taken as is;
    /// with edits it is kept aside (hasConflict()) until keepEdits() or
    /// takeDisk() decides.
    void diskChanged(nlohmann::json onDisk);
    bool hasConflict() const { return mConflict; }
    /// Keeps the edits over the newer disk document: untouched styles come
    /// from the disk.
    void keepEdits();
    /// Drops the edits for the disk document.
    void takeDisk();

private:
    nlohmann::json* poseOf(const std::string& style, const std::string& pose);
    // Keeps "pivots" and the boxes one entry per frame when the frames grow
    // by one (the last pivot repeated, no box) or shrink to `frames`.
    static void fitMarks(nlohmann::json& pose, std::size_t frames);
    /// Every edit that changed the document ends here: marks the styles it
    /// touched and records the document for undo.
    void changed(const std::string& style, const std::string& alsoStyle = "");
    /// The document was taken from disk: the history starts again from it.
    void startHistory();
    void restore(std::size_t at);

    nlohmann::json mDisk;
    nlohmann::json mPending;
    bool mConflict;
    nlohmann::json mEdited;
    // Style names whose edited state replaces the disk's when saving.
    std::set<std::string> mTouched;
    // The edited document after each edit, oldest first; mHistoryAt is the
    // one shown.
    std::vector<nlohmann::json> mHistory;
    std::size_t mHistoryAt;
};

} // namespace quelvo
