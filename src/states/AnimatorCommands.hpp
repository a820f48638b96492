#pragma once

namespace quelvo
{

class Canvas;
class CloseLook;
class CommandTable;
class LayoutEditor;
class OpenRoutes;
class SheetOverview;

/// The animator's parts its commands act on; they must outlive the table.
struct AnimatorParts
{
    CloseLook& look;
    Canvas& canvas;
    SheetOverview& overview;
    OpenRoutes& openRoutes;
    LayoutEditor& editor;
};

/// Adds every command of the animator to `table`, each with its name, label,
/// keys and when it can be done: playing and stepping the pose, the zoom,
/// the view's options, opening, and the layout editor's undo, redo, save and
/// removal of frames. The README's key table lists the same.
void addAnimatorCommands(CommandTable& table, const AnimatorParts& parts);

} // namespace quelvo
