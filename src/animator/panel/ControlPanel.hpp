#pragma once

#include "animator/panel/ExportPanel.hpp"
#include "animator/panel/ViewPanel.hpp"

#include <SFML/Graphics/Texture.hpp>

#include <string>
#include <vector>

namespace quelvo
{

class Animation;
class Canvas;
class CloseLook;
class CommandTable;
class LayoutEditor;
class OpenRoutes;
class SheetBrowser;
class SheetOverview;
class SheetSession;

/// The panel right of the canvas, drawn into the current UI frame: the View
/// section (ViewPanel), the Animation section (style, pose, play and pause,
/// frame, speed, the GIF export) and the Files section (folder, search, filter, list),
/// with their two error popups. Drives the parts it is given through their
/// public functions.
class ControlPanel
{
public:
    /// The panel over the given parts, which must outlive it; its buttons,
    /// check boxes and keys do the commands of `commands`. Loads the play
    /// and pause icons from the run-time tree (a failure shows an empty
    /// image).
    ControlPanel(Animation& animation, Canvas& canvas, SheetBrowser& browser, SheetSession& session,
                 CloseLook& look, const CommandTable& commands);

    /// Adds the Sheet view's checkbox to the View section and the layout
    /// editor to the Animation section; both must outlive the panel.
    void attachLayoutTools(SheetOverview& overview, LayoutEditor& editor)
    {
        mViewPanel.attachOverview(overview);
        mEditor = &editor;
    }

    /// Adds the ways to open besides the folder field (the chooser, the
    /// recent folders) to the Files section; `routes` must outlive the panel.
    void attachOpenRoutes(OpenRoutes& routes) { mOpenRoutes = &routes; }

    /// Shows `notes` (which must outlive the panel) at the top of the panel,
    /// one note line each: what the user should know about the run itself.
    void attachRunNotes(const std::vector<std::string>& notes) { mRunNotes = &notes; }

    /// Builds the panel's widgets for this UI frame and acts on them.
    void update();

    /// The export row, whose options are stored between runs.
    ExportPanel& exportPanel() { return mExportPanel; }

    /// The background colour editor's red, green and blue, 0 to 1.
    const float* getBackgroundEdit() const { return mViewPanel.getBackgroundEdit(); }

private:
    void drawAnimationSection();
    void drawFilesSection();
    void drawSheetNotes();

    Animation& mAnimation;
    Canvas& mCanvas;
    SheetBrowser& mBrowser;
    SheetSession& mSession;
    CloseLook& mLook;
    const CommandTable& mCommands;
    ViewPanel mViewPanel;
    ExportPanel mExportPanel;
    LayoutEditor* mEditor = nullptr;
    OpenRoutes* mOpenRoutes = nullptr;
    const std::vector<std::string>* mRunNotes = nullptr;
    sf::Texture mPlayTexture;
    sf::Texture mPauseTexture;
};

} // namespace quelvo
