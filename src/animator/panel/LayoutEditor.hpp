#pragma once

#include "animator/model/StripSelection.hpp"
#include "animator/view/CanvasMapping.hpp"
#include "animator/view/CanvasPointer.hpp"
#include "animator/view/MarkTool.hpp"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace quelvo
{

class Animation;
class Canvas;
class CommandTable;
class EditSession;
class SheetSession;

/// The "Edit Layout" part of the Animation section: the selected style's grid,
/// new, renamed and deleted styles and poses, the frame strip of the selected
/// pose (built by clicking cells of the Sheet view, reordered by dragging,
/// timed, played in a direction, looped or repeated), undo and redo, and
/// saving the layout file. Every edit goes through the edit session, which
/// hands it to the animation, so the preview plays the pose as it is being
/// built. Asks before
/// unsaved edits are lost: when the window is to close, and when the file
/// changes on disk meanwhile. Its rows keep their height whatever state they
/// show, so nothing moves under the pointer.
class LayoutEditor
{
public:
    /// The editor over the given parts, which must outlive it: every edit
    /// goes through `edits`, which keeps what plays in step; its buttons do
    /// the commands of `commands`.
    LayoutEditor(EditSession& edits, Animation& animation, Canvas& canvas, SheetSession& session,
                 const CommandTable& commands);

    /// A frame of the panel begins / ends: what draw() shows is drawn anew
    /// in between (or not at all, under a closed section).
    void newFrame();
    void endFrame();

    /// Builds the editor's widgets in the current UI window and acts on them.
    void draw();

    /// Its popups (names, confirmations, the questions about unsaved edits),
    /// at the level of the panel's window, shown whether or not the editor is.
    void drawPopups();

    /// A line about the open sheet when no style claims it and the selected
    /// style cuts it badly, with a button that starts a new style for it
    /// with the guessed grid; nothing otherwise.
    void drawSheetNotes();

    // What the editor's commands do, and why they cannot now (empty when
    // they can).
    void undo();
    void redo();
    void save();
    /// Removes the strip's selected entries from the selected pose.
    void removeSelectedFrames();
    std::string whyNoUndo() const;
    std::string whyNoRedo() const;
    std::string whyNoRemove() const;

    /// A cell of the Sheet view was clicked: put after the strip's selection
    /// (at the end without one) of the selected pose, and selected, when its
    /// style can be edited here.
    void cellClicked(int cell);

    /// The window is to close: true when it may now; otherwise the question
    /// about the unsaved edits is asked, and closeAnswered() tells when it has
    /// been answered with Save or Discard.
    bool mayClose();
    bool closeAnswered() const { return mCloseAnswered; }

    /// True while the Pivot or Box tool is picked in the open editor and the
    /// canvas shows a frame of an editable pose: plain left presses on the
    /// canvas are the tool's then.
    bool markToolOn() const;

    /// A step of the tool's drag at window pixel `at` over a canvas of
    /// `geometry`: a press on the frame sets the pivot, a drag draws the box
    /// that the release sets, as edits of the document.
    void toolStroke(ToolStroke stroke, sf::Vector2i at, const CanvasGeometry& geometry);

private:
    enum class Naming
    {
        None,
        NewStyle,
        RenameStyle,
        NewPose,
        RenamePose,
    };

    void drawHistory();
    void drawStyle();
    void drawGrid(const std::string& style);
    void drawPose();
    void drawStrip();
    void drawStripEntry(std::size_t entry, int cell, const std::string& duration);
    void drawTiming(const std::string& style, const std::string& pose);
    void drawPlayOrder(const std::string& style, const std::string& pose);
    void removeSelected();
    void clickEntry(std::size_t entry);
    void keepSelection();
    void updateThumbnails(const std::vector<sf::IntRect>& frames);
    int frameSpeedMilliseconds() const;
    std::size_t frameCount() const;
    void drawNamePopup();
    void drawQuestions();
    void startNaming(Naming naming, const std::string& current);
    void applyName();
    void copyToLayouts(const std::string& style, const nlohmann::json& grid);
    bool editable() const;
    void drawMarkTools();
    std::string marksOffNote() const;
    std::string marksNote() const;
    std::size_t shownEntry() const;
    void applyMark(const MarkEdit& edit);

    // What the bad-cut note was worked out for.
    struct SheetNoteKey
    {
        std::uint64_t revision = 0;
        std::string sheet;
        std::string style;
        sf::Vector2i grid;
        std::vector<int> cells;

        bool operator==(const SheetNoteKey& other) const
        {
            return revision == other.revision && sheet == other.sheet && style == other.style &&
                   grid == other.grid && cells == other.cells;
        }
    };

    EditSession& mEdits;
    Animation& mAnimation;
    Canvas& mCanvas;
    SheetSession& mSession;
    const CommandTable& mCommands;
    Naming mNaming;
    bool mOpenNaming;
    char mName[128];
    std::string mNameProblem;
    bool mAskClose;
    bool mCloseAnswered;
    bool mAskDelete;
    bool mDeletePose;
    // The new style is made for the open sheet: it claims sheets like it.
    bool mForSheet;
    // The strip: the selected entries of the pose named by mStripOf.
    StripEntries mSelection;
    std::size_t mAnchor;
    std::string mStripOf;
    int mDuration;
    sf::Texture mThumbnails;
    std::vector<sf::IntRect> mThumbnailFrames;
    std::uint64_t mThumbnailRevision;
    SheetNoteKey mSheetNoteKey;
    std::string mSheetNote;
    bool mHasThumbnails;
    // The Pivot and Box tools, the box's name, and whether their rows were
    // drawn in the panel's last frame.
    MarkTool mMarkTool;
    char mBoxName[64] = {};
    bool mMarksShown = false;
};

} // namespace quelvo
