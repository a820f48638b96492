/*
 * Draws the tools for editing styles and poses and turns their input into changes of the layout
 * document. Changes run as lambdas through mEdits.edit(), while the selected style and pose are
 * read from the Animation, where a newly named entry is picked afterwards. Buttons that need a
 * name or an answer just set flags, which drawPopups() takes up later in the same panel pass.
 * Naming runs from startNaming() through drawNamePopup() to applyName(), sharing mNaming, mName
 * and mForSheet.
 */
#include "animator/panel/LayoutEditor.hpp"

#include "animator/edit/EditSession.hpp"
#include "animator/edit/SheetSession.hpp"
#include "animator/import/SheetImport.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/GridGuess.hpp"
#include "animator/model/LayoutDocument.hpp"
#include "animator/model/SheetFit.hpp"
#include "animator/model/StyleFrames.hpp"
#include "animator/model/TextFilter.hpp"
#include "animator/panel/PanelWidgets.hpp"
#include "animator/view/Canvas.hpp"
#include "framework/JsonConversions.hpp"

#include <SFML/Graphics/Image.hpp>
#include <imgui.h>

#include <algorithm>
#include <cctype>

namespace quelvo
{

namespace
{

// Opening and beginning the popup must use the same ID, so both take it from here.
const char* const scNamePopup = "Name##LayoutEditor";

// "hero_walk_01.png" -> "hero_walk": the part that sheets drawn alike share.
std::string sheetStem(const std::string& name)
{
    std::string stem = name.substr(0, name.rfind('.'));
    while (!stem.empty() && (std::isdigit(static_cast<unsigned char>(stem.back())) ||
                             stem.back() == '_' || stem.back() == '-' || stem.back() == ' '))
        stem.pop_back();
    // A name made up of digits and separators, such as "01.png", would leave an empty stem, so the
    // full name is returned instead.
    return stem.empty() ? name : stem;
}

int indexOf(const std::vector<std::string>& names, const std::string& name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

} // namespace

LayoutEditor::LayoutEditor(EditSession& edits, Animation& animation, Canvas& canvas,
                           SheetSession& session, const CommandTable& commands)
    : mEdits(edits), mAnimation(animation), mCanvas(canvas), mSession(session), mCommands(commands),
      mNaming(Naming::None), mOpenNaming(false), mName(), mNameProblem(), mAskClose(false),
      mCloseAnswered(false), mAskDelete(false), mDeletePose(false), mForSheet(false), mSelection(),
      mAnchor(0), mStripOf(), mDuration(100), mThumbnails(), mThumbnailFrames(),
      mThumbnailRevision(0), mHasThumbnails(false)
{
}

bool LayoutEditor::editable() const
{
    return mEdits.document().isEditable(mAnimation.styleName());
}

void LayoutEditor::draw()
{
    // The label changes with the mark; the part after ### keeps it one node.
    const std::string label =
        std::string(mEdits.document().isDirty() ? "Edit Layout *" : "Edit Layout") +
        "###EditLayout";
    if (ImGui::TreeNode(label.c_str()))
    {
        drawStyle();
        drawPose();
        drawMarkTools();
        drawHistory();
        ImGui::TreePop();
    }
}

// Kept apart from draw() because the popups must also work while the tree node is folded:
// drawSheetNotes() can start a naming from outside it.
void LayoutEditor::drawPopups()
{
    drawNamePopup();
    drawQuestions();
}

void LayoutEditor::drawHistory()
{
    ImGui::Separator();
    reservedNote("##LayoutState",
                 mEdits.document().isDirty() ? "Unsaved changes." : "No unsaved changes.");
    commandButton(mCommands, "undo", "Undo##Layout");
    ImGui::SameLine();
    commandButton(mCommands, "redo", "Redo##Layout");
    ImGui::SameLine();
    commandButton(mCommands, "save", "Save##Layout");
    reservedNote("##LayoutProblem", mEdits.problem(), 2);
}

void LayoutEditor::drawStyle()
{
    const std::string& style = mAnimation.styleName();
    if (ImGui::Button("New Style"))
        startNaming(Naming::NewStyle, "");
    if (!editable())
    {
        const nlohmann::json& played = mAnimation.styleNamed(style);
        // A style that is neither editable nor read from a file of its own gets no explanation and
        // no copy button.
        if (!played.is_object() || !played.contains("source"))
            return;
        noteLine("This style is read from " + played.value("source", std::string()) +
                 " and cannot be edited here.");
        const nlohmann::json grid = sheetImport::gridStyleOf(played, mCanvas.getSheetSize());
        if (grid.is_null())
            noteLine("Its frames do not form a grid.");
        else if (ImGui::Button("Copy to Layouts"))
            copyToLayouts(style, grid);
        return;
    }
    ImGui::SameLine();
    if (ImGui::Button("Rename##Style"))
        startNaming(Naming::RenameStyle, style);
    ImGui::SameLine();
    if (ImGui::Button("Delete##Style"))
    {
        // The press deletes nothing yet; it records that a question is due and that it concerns
        // the style, not the pose.
        mAskDelete = true;
        mDeletePose = false;
    }
    drawGrid(style);
    if (ImGui::Button("Use for sheets like this") && !mSession.fileName().empty())
    {
        // With "hero_walk_01.png" open the style's filter text becomes "hero_walk", which
        // claimsSheet() then finds in the names of its sibling sheets. Without an open sheet the
        // press does nothing.
        mEdits.edit([&](LayoutDocument& document)
                    { document.setSheets(style, sheetStem(mSession.fileName())); });
    }
    // Looked up after the button so that no reference into the document is held across the edit.
    // at() throws for a missing style, so this must stay behind the editable() check.
    const nlohmann::json& value = mEdits.document().edited().at(style);
    const auto sheets = value.find("sheets");
    reservedNote("##Sheets", sheets != value.end() && sheets->is_string()
                                 ? "Sheets: " + sheets->get<std::string>()
                                 : "Sheets: chosen by hand");
}

void LayoutEditor::drawGrid(const std::string& style)
{
    const nlohmann::json& value = mEdits.document().edited().at(style);
    int cols = fromJson<int>(value.at("cols"));
    int rows = fromJson<int>(value.at("rows"));
    const sf::Vector2u size = mSession.sheetImage().getSize();
    const sf::Vector2u left = gridRemainder(size, {cols, rows});
    // A grid that does not divide the open sheet cuts fractional cells.
    const bool uneven = size.x > 0 && (left.x != 0 || left.y != 0);
    // The colour is pushed and popped on the same constant, computed before the inputs, so the two
    // calls stay paired even when a field changes in between.
    if (uneven)
        ImGui::PushStyleColor(ImGuiCol_Text, warningColour());
    // Both results are stored before they are combined: calling the second input inside an ||
    // would leave Rows undrawn in a frame where Cols changes.
    const bool colsChanged = ImGui::InputInt("Cols", &cols);
    const bool rowsChanged = ImGui::InputInt("Rows", &rows);
    if (uneven)
        ImGui::PopStyleColor();
    if (colsChanged || rowsChanged)
    {
        mEdits.edit([&](LayoutDocument& document) { document.setGrid(style, cols, rows); });
    }
    // The child window takes one line whether or not there is a text to show, so the rows below
    // keep their place.
    ImGui::BeginChild("##GridFit", ImVec2(0.f, ImGui::GetTextLineHeightWithSpacing()), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground |
                          ImGuiWindowFlags_NoInputs);
    // For a 128 x 64 sheet cut 4 x 2 the note reads "Cells of 32 x 32 px." The typed counts may be
    // zero or negative at this point, hence the floor of 1 in the divisions.
    if (uneven)
        warningLine("Leaves " + std::to_string(left.x) + " x " + std::to_string(left.y) +
                    " px of " + mSession.fileName() + " over.");
    else if (size.x > 0)
        noteLine("Cells of " + std::to_string(size.x / static_cast<unsigned>(std::max(1, cols))) +
                 " x " + std::to_string(size.y / static_cast<unsigned>(std::max(1, rows))) +
                 " px.");
    ImGui::EndChild();
}

void LayoutEditor::drawPose()
{
    // Needed again here, since the early return in drawStyle() leaves that method but not draw().
    if (!editable())
        return;
    const std::string& style = mAnimation.styleName();
    const std::string& pose = mAnimation.poseName();
    if (ImGui::Button("New Pose"))
        startNaming(Naming::NewPose, "");
    // A style without a selected pose offers "New Pose" alone; the rest needs a pose to work on.
    if (pose.empty())
        return;
    ImGui::SameLine();
    if (ImGui::Button("Rename##Pose"))
        startNaming(Naming::RenamePose, pose);
    ImGui::SameLine();
    if (ImGui::Button("Delete##Pose"))
    {
        mAskDelete = true;
        mDeletePose = true;
    }
    drawStrip();
    drawTiming(style, pose);
    drawPlayOrder(style, pose);
}

void LayoutEditor::drawSheetNotes()
{
    const std::string& sheet = mSession.fileName();
    const PlayedStyle* played = mAnimation.playedStyle();
    // There is no grid cut to judge without a sheet or a played style, when the style has a
    // problem, or when it lists its frames as rectangles.
    if (sheet.empty() || !played || !played->problem.empty() || played->listsFrames)
        return;
    // One claiming style among those in the list is enough to silence the note, even if a
    // different one is being played.
    for (const std::string& style : mAnimation.styles())
    {
        if (claimsSheet(mAnimation.styleNamed(style), sheet))
            return;
    }
    // The note looks at the sheet's pixels: only again when they, the style's
    // grid or the pose's cells changed, not every frame.
    const sf::Image& image = mSession.sheetImage();
    // Without a played pose the key holds an empty cell list, which is also what badCutNote()
    // receives.
    const PlayedPose* pose = mAnimation.playedPose();
    SheetNoteKey key{mSession.sheetRevision(), sheet, played->name, played->grid,
                     pose ? pose->cells : std::vector<int>()};
    if (!(key == mSheetNoteKey))
    {
        mSheetNote = badCutNote(sheet, played->name, played->grid, key.cells, image.getSize(),
                                image.getSize().x > 0 ? image.getPixelsPtr() : nullptr);
        // Moved last, because badCutNote() above still reads key.cells. An empty note is
        // remembered too, so a sheet without complaint is not examined again.
        mSheetNoteKey = std::move(key);
    }
    const std::string& note = mSheetNote;
    if (note.empty())
        return;
    warningLine(note);
    if (ImGui::Button("New Style for This Sheet"))
    {
        startNaming(Naming::NewStyle, sheetStem(sheet));
        // Must follow startNaming(), which resets the flag.
        mForSheet = true;
    }
}

void LayoutEditor::copyToLayouts(const std::string& style, const nlohmann::json& grid)
{
    // A name of its own: the imported style keeps its own.
    std::string name = style + " copy";
    // For "hero" this tries "hero copy", then "hero copy 2", "hero copy 3" and so on, until the
    // document has no objection to the name.
    for (int n = 2; !mEdits.document().nameProblem(name).empty(); ++n)
        name = style + " copy " + std::to_string(n);
    const std::string problem =
        mEdits.edit([&](LayoutDocument& document) { return document.addStyle(name, grid); });
    if (!problem.empty())
    {
        mEdits.setProblem(problem);
        return;
    }
    // Picks the copy so that the editor goes on with it instead of the imported style. If the list
    // does not hold the name, the selection stays as it is.
    if (const int index = indexOf(mAnimation.styles(), name); index >= 0)
        mAnimation.pickStyle(index);
}

// Prepares a naming without opening the popup. It clears the leftovers of an earlier one,
// including mForSheet, so that a plain "New Style" does not inherit the sheet claim.
void LayoutEditor::startNaming(Naming naming, const std::string& current)
{
    mForSheet = false;
    mNaming = naming;
    mOpenNaming = true;
    mNameProblem.clear();
    // Fills the fixed buffer that the input field edits; a longer name is cut on a character
    // boundary.
    copyTruncated(current, mName, sizeof mName);
}

void LayoutEditor::drawNamePopup()
{
    // OpenPopup() is called here, not at the button, so that it runs under the same ID stack as
    // BeginPopupModal(). The flag is cleared at once so the popup is opened a single time.
    if (mOpenNaming)
    {
        ImGui::OpenPopup(scNamePopup);
        mOpenNaming = false;
    }
    if (!ImGui::BeginPopupModal(scNamePopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        return;
    const char* const what = mNaming == Naming::NewStyle      ? "Name of the new style:"
                             : mNaming == Naming::RenameStyle ? "New name of the style:"
                             : mNaming == Naming::NewPose     ? "Name of the new pose:"
                                                              : "New name of the pose:";
    ImGui::TextUnformatted(what);
    // The focus goes to the widget that follows, so this stands before the input. Asking for it in
    // later frames would keep pulling it back from the buttons.
    if (ImGui::IsWindowAppearing())
        ImGui::SetKeyboardFocusHere();
    const bool entered =
        ImGui::InputText("##Name", mName, sizeof mName, ImGuiInputTextFlags_EnterReturnsTrue);
    noteLine(mNameProblem);
    if (ImGui::Button("Ok##Name") || entered)
        applyName();
    ImGui::SameLine();
    if (ImGui::Button("Cancel##Name") || escapePressed())
    {
        mNaming = Naming::None;
        ImGui::CloseCurrentPopup();
    }
    // applyName() sets mNaming to None on success, which closes the popup here. After a refusal
    // mNaming is unchanged, so the popup stays up and shows mNameProblem from the next frame on.
    if (mNaming == Naming::None)
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// Carries out the pending naming as one edit, then selects the entry that was created or renamed.
// A refused edit changes neither the selection nor mNaming, so the user can correct the name and
// try again.
void LayoutEditor::applyName()
{
    const std::string name(mName);
    // Copies, so that the old names stay usable whatever the edit does to the animation's own
    // strings.
    const std::string style = mAnimation.styleName();
    const std::string pose = mAnimation.poseName();
    std::string problem;
    std::string selectStyle = style;
    std::string selectPose = pose;
    switch (mNaming)
    {
    case Naming::NewStyle:
    {
        // The grid proposed for the open sheet.
        const sf::Image& image = mSession.sheetImage();
        // Without an open sheet the image is empty and has no pixels to point at, so guessGrid()
        // gets null.
        const sf::Vector2i grid =
            guessGrid(image.getSize(), image.getSize().x > 0 ? image.getPixelsPtr() : nullptr);
        if (mForSheet && !mSession.fileName().empty())
        // One step to undo: the style and the sheets it claims.
        {
            const nlohmann::json value{{"cols", grid.x},
                                       {"rows", grid.y},
                                       {"poses", nlohmann::json::object()},
                                       {"sheets", sheetStem(mSession.fileName())}};
            problem = mEdits.edit([&](LayoutDocument& document)
                                  { return document.addStyle(name, value); });
        }
        else
            problem = mEdits.edit([&](LayoutDocument& document)
                                  { return document.addStyle(name, grid.x, grid.y); });
        selectStyle = name;
        // A new style starts without poses. The empty name is meant to match nothing below, so no
        // pose is picked.
        selectPose.clear();
        break;
    }
    case Naming::RenameStyle:
        problem = mEdits.edit([&](LayoutDocument& document)
                              { return document.renameStyle(style, name); });
        selectStyle = name;
        break;
    case Naming::NewPose:
        problem =
            mEdits.edit([&](LayoutDocument& document) { return document.addPose(style, name); });
        selectPose = name;
        break;
    case Naming::RenamePose:
        problem = mEdits.edit([&](LayoutDocument& document)
                              { return document.renamePose(style, pose, name); });
        selectPose = name;
        break;
    case Naming::None:
        return;
    }
    if (!problem.empty())
    {
        mNameProblem = problem;
        return;
    }
    mNaming = Naming::None;
    // The style comes first because the pose list looked up next belongs to the selected style. A
    // style that is already selected is not picked again, as a pick restarts the animation.
    if (const int index = indexOf(mAnimation.styles(), selectStyle);
        index >= 0 && selectStyle != mAnimation.styleName())
        mAnimation.pickStyle(index);
    if (const int index = indexOf(mAnimation.poses(), selectPose);
        index >= 0 && selectPose != mAnimation.poseName())
        mAnimation.pickPose(index);
}

// Inserts the clicked cell into the selected pose as a frame. Clicks are ignored when the style
// cannot be edited, no pose is selected or the cell is negative.
void LayoutEditor::cellClicked(int cell)
{
    if (!editable() || mAnimation.poseName().empty() || cell < 0)
        return;
    keepSelection();
    // The frame goes in behind the selection: if that ends at frame 1, at position 2; with nothing
    // selected in a pose of four frames, at 4, the end.
    const std::size_t at = mSelection.empty() ? frameCount() : mSelection.back() + 1;
    const std::string style = mAnimation.styleName();
    const std::string pose = mAnimation.poseName();
    // A refused insertion leaves the selection where it was.
    if (!mEdits.edit([&](LayoutDocument& document)
                     { return document.insertFrame(style, pose, at, cell); }))
        return;
    // The next cell goes after this one: clicking cells builds the pose in order.
    mSelection = {at};
    mAnchor = at;
}

void LayoutEditor::save()
{
    mEdits.save();
}

// With unsaved changes and no answer yet, this refuses and requests the question, so the caller
// has to ask again later. Once mCloseAnswered is set it agrees even if the document is still
// dirty.
bool LayoutEditor::mayClose()
{
    if (!mEdits.document().isDirty() || mCloseAnswered)
        return true;
    mAskClose = true;
    return false;
}

} // namespace quelvo
