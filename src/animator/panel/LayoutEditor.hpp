#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace quelvo
{

class Animation;
class Canvas;
class LayoutDocument;
class SheetSession;

/// The "Edit Layout" part of the Animation section: the selected style's grid,
/// new, renamed and deleted styles and poses, a pose built by clicking cells
/// of the Sheet view, and saving the layout file. Every edit goes to the
/// document and then to the animation, so the preview plays the pose as it is
/// being built. Asks before unsaved edits are lost: when the window is to
/// close, and when the file changes on disk meanwhile.
class LayoutEditor
{
public:
    /// The editor over the given parts, which must outlive it, saving to
    /// `layoutsPath`.
    LayoutEditor(LayoutDocument& document, Animation& animation, Canvas& canvas,
                 SheetSession& session, std::string layoutsPath);

    /// Builds the editor's widgets in the current UI window and acts on them.
    void draw();

    /// Its popups (names, confirmations, the questions about unsaved edits),
    /// at the level of the panel's window, shown whether or not the editor is.
    void drawPopups();

    /// A cell of the Sheet view was clicked: appended to the selected pose
    /// when its style can be edited here.
    void cellClicked(int cell);

    /// The window is to close: true when it may now; otherwise the question
    /// about the unsaved edits is asked, and closeAnswered() tells when it has
    /// been answered with Save or Discard.
    bool mayClose();
    bool closeAnswered() const { return mCloseAnswered; }

private:
    enum class Naming
    {
        None,
        NewStyle,
        RenameStyle,
        NewPose,
        RenamePose,
    };

    void drawStyle();
    void drawPose();
    void drawNamePopup();
    void drawQuestions();
    void startNaming(Naming naming, const std::string& current);
    void applyName();
    void copyToLayouts(const std::string& style, const nlohmann::json& grid);
    void edited();
    void save();
    bool editable() const;

    LayoutDocument& mDocument;
    Animation& mAnimation;
    Canvas& mCanvas;
    SheetSession& mSession;
    std::string mLayoutsPath;
    Naming mNaming;
    bool mOpenNaming;
    char mName[128];
    std::string mNameProblem;
    std::string mProblem;
    bool mAskClose;
    bool mCloseAnswered;
    bool mAskDelete;
    bool mDeletePose;
};

} // namespace quelvo
