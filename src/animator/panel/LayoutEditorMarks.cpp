// The layout editor's Pivot and Box tools: their rows in the panel, and the
// canvas gestures (mapped to frame pixels by the canvas's pointer mapping)
// turned into the document's undoable edits.
#include "animator/panel/LayoutEditor.hpp"

#include "animator/edit/EditSession.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/LayoutDocument.hpp"
#include "animator/panel/PanelWidgets.hpp"
#include "animator/view/Canvas.hpp"
#include "animator/view/FrameMarks.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace quelvo
{

namespace
{

// Gives a pivot as text for the note, such as "16, 12.5" for a point at 16 and 12.5.
std::string pointText(sf::Vector2f point)
{
    const auto number = [](float value)
    {
        // Whole pixels as whole numbers; a fraction (from a sheet's own
        // description) as read.
        if (value == std::floor(value))
            return std::to_string(static_cast<long>(value));
        // std::to_string writes six decimals, so 12.5 arrives as "12.500000"; erasing everything
        // after the last digit that is not a zero leaves "12.5".
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        return text;
    };
    return number(point.x) + ", " + number(point.y);
}

} // namespace

// The entry that "This Entry" means: the animation's current frame, used as an index into the
// pose's pivots and box rectangles. A negative frame counts as 0, because casting it to an
// unsigned type would give a huge index.
std::size_t LayoutEditor::shownEntry() const
{
    return static_cast<std::size_t>(std::max(mAnimation.frame(), 0));
}

// The reasons are tried from the widest to the narrowest, and an empty text means the tools may be
// used. The rows in the panel, markToolOn() and applyMark() all ask here, so they agree on when
// marking is possible.
std::string LayoutEditor::marksOffNote() const
{
    if (!editable())
        return "Pivot and Box edit styles of the layout file only.";
    if (mAnimation.poseName().empty())
        return "Pick a pose to mark its frames.";
    if (frameCount() == 0)
        return "The pose has no frames to mark yet.";
    if (!showsFrame(mCanvas.pointerGeometry()))
        return "Pivot and Box work on the single frame the canvas shows.";
    return "";
}

// The flag cleared here is set by drawMarkTools() and read by endFrame(), so the three must run in
// that order. It keeps its value until the next panel frame begins, which lets markToolOn() be
// asked after the panel is drawn.
void LayoutEditor::newFrame()
{
    // Drawn again by drawMarkTools(), unless the editor is closed.
    mMarksShown = false;
}

void LayoutEditor::endFrame()
{
    // A closed editor leaves no box being drawn on the canvas.
    if (!mMarksShown)
        mCanvas.showDrawnBox(std::nullopt, sf::Color());
}

bool LayoutEditor::markToolOn() const
{
    // Only while the tools' rows were drawn in the panel's last frame: a
    // closed editor leaves the canvas's clicks alone.
    return mMarkTool.kind() != MarkToolKind::Off && mMarksShown && marksOffNote().empty();
}

void LayoutEditor::drawMarkTools()
{
    mMarksShown = true;
    // Worked out once, so the disabled rows and the note below them go by the same reason.
    const std::string off = marksOffNote();
    ImGui::Separator();
    // This block spans all the rows of the tools. The disabled blocks nested in it can only
    // disable more, never enable a widget again, and each needs its own EndDisabled().
    ImGui::BeginDisabled(!off.empty());
    // The radio buttons write to an int, so the tool's kind is copied out and handed back through
    // choose() only in a frame where one of them was pressed.
    int kind = static_cast<int>(mMarkTool.kind());
    bool picked = ImGui::RadioButton("No Tool##Marks", &kind, static_cast<int>(MarkToolKind::Off));
    ImGui::SameLine();
    picked |= ImGui::RadioButton("Pivot##Marks", &kind, static_cast<int>(MarkToolKind::Pivot));
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Click the frame to set the pivot");
    ImGui::SameLine();
    picked |= ImGui::RadioButton("Box##Marks", &kind, static_cast<int>(MarkToolKind::Box));
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Drag on the frame to draw the named box");
    if (picked)
        mMarkTool.choose(static_cast<MarkToolKind>(kind));

    int all = mMarkTool.allEntries() ? 1 : 0;
    ImGui::RadioButton("This Entry##Marks", &all, 0);
    ImGui::SameLine();
    ImGui::RadioButton("All Entries##Marks", &all, 1);
    mMarkTool.setAllEntries(all == 1);

    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x * 0.5f);
    ImGui::InputText("Box Name##Marks", mBoxName, sizeof mBoxName);
    const std::string style = mAnimation.styleName();
    const std::string pose = mAnimation.poseName();
    // No value stands for every entry of the pose; otherwise the edit is for the entry on show at
    // this moment.
    const std::optional<std::size_t> entry =
        mMarkTool.allEntries() ? std::nullopt : std::optional<std::size_t>(shownEntry());
    ImGui::BeginDisabled(std::string(mBoxName).empty());
    if (ImGui::Button("Remove Box##Marks"))
    {
        mEdits.edit([&](LayoutDocument& document)
                    { document.removeBox(style, pose, mBoxName, entry); });
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    // A pose's pivots are one per entry or none: one entry's cannot go alone.
    ImGui::BeginDisabled(!mMarkTool.allEntries());
    if (ImGui::Button("Remove Pivot##Marks"))
    {
        mEdits.edit([&](LayoutDocument& document) { document.removePivot(style, pose); });
    }
    ImGui::EndDisabled();
    ImGui::EndDisabled();
    // Two lines are reserved because marksNote() joins two lines with a line break; a shorter
    // reason then takes the same room and the rows below stay put.
    reservedNote("##MarksNote", off.empty() ? marksNote() : off, 2);
    // The canvas outlines the box while it is being dragged.
    mCanvas.showDrawnBox(mMarkTool.drawnBox(), boxColor(mBoxName));
}

// The first line tells what the next gesture will do, by the tool and its reach; the second lists
// what the shown entry has already. With a pivot at 16, 24 and a box named "hit", entry 2 reads
// "Entry 2: pivot 16, 24, hit."
std::string LayoutEditor::marksNote() const
{
    const std::string whose = mMarkTool.allEntries() ? std::string("every entry")
                                                     : "entry " + std::to_string(shownEntry());
    std::string note;
    switch (mMarkTool.kind())
    {
    case MarkToolKind::Off:
        note = "Pick Pivot or Box to mark " + whose + ".";
        break;
    case MarkToolKind::Pivot:
        note = "Click the frame: pivot of " + whose + ".";
        break;
    case MarkToolKind::Box:
        note = std::string(mBoxName).empty()
                   ? std::string("Name the box first.")
                   : "Drag: box \"" + std::string(mBoxName) + "\" of " + whose + ".";
        break;
    }
    // What the shown entry has now.
    const PlayedPose* played = mAnimation.playedPose();
    // Without a played pose there are no marks to list, so the note stays at its first line.
    if (!played)
        return note;
    const std::size_t at = shownEntry();
    std::string has;
    // The list of pivots can be empty or shorter than the pose, so the index is checked before it
    // is used.
    if (at < played->marks.pivots.size())
        has = "pivot " + pointText(played->marks.pivots[at]);
    for (const PoseBox& box : played->marks.boxes)
    {
        // A box need not have a rectangle in every entry; it is listed only where this entry has
        // one.
        if (at < box.rects.size() && box.rects[at])
            has += (has.empty() ? "" : ", ") + box.name;
    }
    return note + "\nEntry " + std::to_string(at) + ": " + (has.empty() ? "no marks" : has) + ".";
}

// Only a press or a release can yield an edit. Moves change nothing but the tool's own state, so
// dragging a box does not put an edit into the document for each pointer step.
void LayoutEditor::toolStroke(ToolStroke stroke, sf::Vector2i at, const CanvasGeometry& geometry)
{
    std::optional<MarkEdit> edit;
    switch (stroke)
    {
    case ToolStroke::None:
        return;
    case ToolStroke::Press:
        edit = mMarkTool.press(framePixelAt(geometry, at), shownEntry());
        break;
    case ToolStroke::Move:
        if (const std::optional<sf::Vector2i> pixel = nearestFramePixel(geometry, at))
            mMarkTool.dragTo(*pixel);
        return;
    case ToolStroke::Release:
        // The place of the release is fed in as a last move, so the box ends where the button was
        // let go even if no move was reported there. When no pixel is found, the tool keeps the
        // last one it was given.
        if (const std::optional<sf::Vector2i> pixel = nearestFramePixel(geometry, at))
            mMarkTool.dragTo(*pixel);
        edit = mMarkTool.release();
        break;
    }
    if (edit)
        applyMark(*edit);
}

void LayoutEditor::applyMark(const MarkEdit& edit)
{
    // The pose may have changed under a drag: then nothing is marked.
    if (!marksOffNote().empty())
        return;
    const std::string& style = mAnimation.styleName();
    const std::string& pose = mAnimation.poseName();
    std::string problem;
    if (edit.kind == MarkToolKind::Pivot)
        problem = mEdits.edit(
            [&](LayoutDocument& document)
            {
                return document.setPivot(
                    style, pose, edit.entry,
                    {static_cast<float>(edit.pivot.x), static_cast<float>(edit.pivot.y)});
            });
    else if (edit.kind == MarkToolKind::Box)
        problem =
            mEdits.edit([&](LayoutDocument& document)
                        { return document.setBox(style, pose, mBoxName, edit.entry, edit.box); });
    // The document answers with a text that edit() passes back: empty when the mark was set,
    // otherwise the problem, which is handed to the session.
    if (!problem.empty())
        mEdits.setProblem(problem);
}

} // namespace quelvo
