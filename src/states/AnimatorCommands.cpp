/*
 * Fills a command table with the animator's actions, each a name, a label, key chords and a
 * closure that calls one of the animator's parts. Nothing acts while the table is being filled:
 * the closures hold references to the parts and look up the current state when they run. Small
 * builders make the chords and commands; a command is heard in the canvas scope unless it names a
 * wider one, as opening and the layout editor's commands do.
 */
#include "states/AnimatorCommands.hpp"

#include "animator/edit/OpenRoutes.hpp"
#include "animator/panel/LayoutEditor.hpp"
#include "animator/view/Canvas.hpp"
#include "animator/view/CloseLook.hpp"
#include "animator/view/SheetOverview.hpp"
#include "framework/CommandTable.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quelvo
{

namespace
{

using Key = sf::Keyboard;

KeyChord key(sf::Keyboard::Key code)
{
    return KeyChord{code, false, false, false};
}

// The shift flag belongs to the chord, so Ctrl+Z and Ctrl+Shift+Z are different chords and can
// serve undo and redo.
KeyChord ctrl(sf::Keyboard::Key code, bool shift = false)
{
    return KeyChord{code, true, shift, false};
}

// Command's initialiser takes scope and whyDisabled before run, unlike the parameters here, so
// keep both orders in mind when adding a field. Left out, whyDisabled is an empty std::function,
// not one that returns an empty string.
Command command(std::string name, std::string label, std::vector<KeyChord> keys,
                std::function<void()> run, KeyScope scope = KeyScope::Canvas,
                std::function<std::string()> whyDisabled = {})
{
    return Command{std::move(name), std::move(label),       std::move(keys),
                   scope,           std::move(whyDisabled), std::move(run)};
}

// A command that turns one of the canvas's view options on or off.
Command toggle(std::string name, std::string label, std::vector<KeyChord> keys, Canvas& canvas,
               bool ViewOptions::*option)
{
    // The options are fetched when the command runs, one flag is flipped in the copy and the whole
    // set is handed back. Fetching them any earlier would undo changes made to the other options
    // since.
    return command(std::move(name), std::move(label), std::move(keys),
                   [&canvas, option]
                   {
                       ViewOptions options = canvas.getOptions();
                       options.*option = !(options.*option);
                       canvas.setOptions(options);
                   });
}

} // namespace

void addAnimatorCommands(CommandTable& table, const AnimatorParts& parts)
{
    // These locals are references, so a closure that captures one by reference is bound to the
    // part itself and stays valid after this function returns. The AnimatorParts object may go
    // away too; only the parts must live on.
    CloseLook& look = parts.look;
    Canvas& canvas = parts.canvas;
    LayoutEditor& editor = parts.editor;

    // Playing the pose.
    table.add(
        command("play-pause", "Play / Pause", {key(Key::Space)}, [&look] { look.playPause(); }));
    // With an empty key list, play and pause have no chord of their own; Space is bound to the
    // command that does either.
    table.add(command("play", "Play", {}, [&look] { look.play(); }));
    table.add(command("pause", "Pause", {}, [&look] { look.pause(); }));
    table.add(command("step-back", "Step Back", {key(Key::Left)}, [&look] { look.stepFrame(-1); }));
    table.add(
        command("step-forward", "Step Forward", {key(Key::Right)}, [&look] { look.stepFrame(1); }));
    table.add(command("first-frame", "First Frame", {key(Key::Home)},
                      [&look] { look.showFirstFrame(); }));
    table.add(
        command("last-frame", "Last Frame", {key(Key::End)}, [&look] { look.showLastFrame(); }));

    // The zoom.
    table.add(
        command("zoom-in", "Zoom In", {key(Key::Up)}, [&canvas] { canvas.zoomByWheel(1.f); }));
    table.add(
        command("zoom-out", "Zoom Out", {key(Key::Down)}, [&canvas] { canvas.zoomByWheel(-1.f); }));
    table.add(command("fit-zoom", "Fit Zoom", {key(Key::F)}, [&canvas] { canvas.fitZoom(); }));

    // How the canvas shows the sheet.
    table.add(toggle("pixel-grid", "Pixel Grid", {key(Key::G)}, canvas, &ViewOptions::pixelGrid));
    table.add(toggle("onion-skin", "Onion Skin", {key(Key::O)}, canvas, &ViewOptions::onionSkin));
    table.add(toggle("flip-horizontal", "Flip Horizontally", {key(Key::H)}, canvas,
                     &ViewOptions::flipHorizontal));
    table.add(toggle("flip-vertical", "Flip Vertically", {}, canvas, &ViewOptions::flipVertical));
    table.add(
        toggle("checkerboard", "Checkerboard", {key(Key::C)}, canvas, &ViewOptions::checkerboard));
    table.add(toggle("boxes", "Boxes", {key(Key::B)}, canvas, &ViewOptions::boxes));
    table.add(toggle("align-to-pivot", "Align to Pivot", {}, canvas, &ViewOptions::alignToPivot));
    // Not built with toggle, because this option is changed through the close look instead of
    // being set on the canvas directly; the canvas is only asked for the present value to invert.
    table.add(command("all-poses", "All Poses", {key(Key::A)},
                      [&look, &canvas] { look.setAllPoses(!canvas.getOptions().allPoses); }));
    SheetOverview& overview = parts.overview;
    table.add(command("sheet", "Sheet View", {key(Key::S)},
                      [&overview] { overview.setShown(!overview.isShown()); }));

    // Opening, heard also while a field types: Ctrl+O is no text.
    OpenRoutes& routes = parts.openRoutes;
    table.add(command(
        "open", "Open...", {ctrl(Key::O)}, [&routes] { routes.requestChooser(); },
        KeyScope::Window));

    // The layout editor's, heard while the panel has the focus too.
    table.add(command(
        "undo", "Undo", {ctrl(Key::Z)}, [&editor] { editor.undo(); }, KeyScope::Panel,
        [&editor] { return editor.whyNoUndo(); }));
    // Two chords run the same command: Ctrl+Shift+Z and Ctrl+Y. The reason it cannot be done is
    // asked of the editor at each call, so it follows the editor's state.
    table.add(command(
        "redo", "Redo", {ctrl(Key::Z, true), ctrl(Key::Y)}, [&editor] { editor.redo(); },
        KeyScope::Panel, [&editor] { return editor.whyNoRedo(); }));
    table.add(command(
        "save", "Save Layouts", {ctrl(Key::S)}, [&editor] { editor.save(); }, KeyScope::Panel));
    table.add(command(
        "remove-frames", "Remove Frames", {key(Key::Delete)},
        [&editor] { editor.removeSelectedFrames(); }, KeyScope::Panel,
        [&editor] { return editor.whyNoRemove(); }));
}

} // namespace quelvo
