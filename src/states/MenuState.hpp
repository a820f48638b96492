#pragma once

#include "animator/edit/EditSession.hpp"
#include "animator/edit/OpenRoutes.hpp"
#include "animator/edit/SheetSession.hpp"
#include "animator/files/SheetBrowser.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/LayoutDocument.hpp"
#include "animator/panel/ControlPanel.hpp"
#include "animator/panel/LayoutEditor.hpp"
#include "animator/view/Canvas.hpp"
#include "animator/view/CanvasPointer.hpp"
#include "animator/view/CloseLook.hpp"
#include "animator/view/SheetOverview.hpp"
#include "animator/view/SheetUpload.hpp"
#include "framework/CommandTable.hpp"
#include "framework/DropTarget.hpp"
#include "framework/ShownTitle.hpp"
#include "framework/State.hpp"

#include <cstdint>
#include <limits>
#include <string>

namespace quelvo
{

struct AnimatorSettings;

/// The animator: one cell of a sprite sheet, centred and magnified on the
/// canvas at the window's top-left, played at the chosen speed, with the
/// control panel to its right. Builds its parts from the settings, wires
/// them together, and stores the settings back when destroyed.
class MenuState : public State
{
public:
    /// Restores the settings, reads "data/layouts.json" (its errors
    /// propagate), mounts the stored folder and reopens the stored sheet; or,
    /// when the context holds a launch request (which it takes), mounts the
    /// request's folder and opens the sheet sheetLaunch::sheetToOpen chooses.
    MenuState(StateStack& stack, Context& context);

    /// Stores the folder, background, selections, speed, zoom and filter.
    ~MenuState() override;

    /// Closed clears the stack; a key does its command (the command table:
    /// Window keys always, Canvas keys while the UI does not want the
    /// keyboard); a middle (or Control and left) drag pans the canvas, a
    /// double click recentres and fits it; with the editor's Pivot or Box
    /// tool on, a left press or drag on the canvas is the tool's; the wheel
    /// over the canvas zooms; a click on the canvas selects a pose in the
    /// all-poses view.
    bool handleEvent(const sf::Event& event) override;

    /// Runs the panel, opens what was chosen or dropped, then runs the
    /// animation, then shows its cell and sets the
    /// window title.
    bool update(const sf::Time& dt) override;

    /// The canvas, then the UI.
    void draw() override;

    /// None while anything new waits for the panel (a changed canvas, a sheet
    /// being opened, news from the disk, a pose that started or stopped); one
    /// at a time while a pose plays; else the steps up to and including the
    /// next look at the disk.
    std::size_t quietSteps(const sf::Time& dt) const override;

    /// A step as update runs it, without the panel: the disk, the animation
    /// and the canvas.
    bool updateQuiet(const sf::Time& dt) override;

    /// Opens the sheet `name` of the mounted folder, as a pick in the file
    /// list does: false when it cannot be opened at all; an image that does
    /// not decode keeps the previous one. Restarts the animation once the
    /// image is decoded (see SheetSession).
    bool openSheet(const std::string& name);

    /// The opened sheet's name in the mounted folder; empty before one opens.
    const std::string& getFileName() const { return mSession.fileName(); }

    SheetSession& getSession() { return mSession; }

    // The parts, for the tools that drive the animator without its panel
    // (tests, the benchmark, the fuzz targets).
    Animation& getAnimation() { return mAnimation; }
    const Canvas& getCanvas() const { return mCanvas; }
    SheetBrowser& getBrowser() { return mBrowser; }
    const ControlPanel& getPanel() const { return mPanel; }
    const SheetOverview& getOverview() const { return mOverview; }
    const CommandTable& getCommands() const { return mCommands; }

private:
    MenuState(StateStack& stack, Context& context, const AnimatorSettings& settings);

    void advanceTime(const sf::Time& dt);
    bool handlePointer(const sf::Event& event);
    void fitWindow(const sf::Vector2u& size);

    Canvas mCanvas;
    CanvasSheetUpload mSheetUpload;
    SheetBrowser mBrowser;
    Animation mAnimation;
    SheetSession mSession;
    CloseLook mLook;
    // Before the parts that draw its commands; filled once they all exist.
    CommandTable mCommands;
    ControlPanel mPanel;
    ShownTitle mTitle;
    SheetOverview mOverview;
    LayoutDocument mDocument;
    EditSession mEdits;
    LayoutEditor mEditor;
    OpenRoutes mOpenRoutes;
    CanvasPointer mPointer;
    DropTarget mDrop;
    /// The canvas revision of the last step; none at first.
    std::uint64_t mShownRevision = std::numeric_limits<std::uint64_t>::max();
    /// The canvas changed in the last step and waits to be drawn.
    bool mCanvasChanged = false;
    /// What the panel showed after its last step: the session's news and
    /// whether the pose was paused.
    std::uint64_t mSeenSessionChanges = 0;
    bool mSeenPaused = false;
};

} // namespace quelvo
