#include "animator/panel/LayoutEditor.hpp"

#include "animator/files/SheetSession.hpp"
#include "animator/files/TextFilter.hpp"
#include "animator/import/SheetImport.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/GridGuess.hpp"
#include "animator/model/LayoutDocument.hpp"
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

const char* const scNamePopup = "Name##LayoutEditor";

// "hero_walk_01.png" -> "hero_walk": the part that sheets drawn alike share.
std::string sheetStem(const std::string& name)
{
    std::string stem = name.substr(0, name.rfind('.'));
    while (!stem.empty() && (std::isdigit(static_cast<unsigned char>(stem.back())) ||
                             stem.back() == '_' || stem.back() == '-' || stem.back() == ' '))
        stem.pop_back();
    return stem.empty() ? name : stem;
}

int indexOf(const std::vector<std::string>& names, const std::string& name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

} // namespace

LayoutEditor::LayoutEditor(LayoutDocument& document, Animation& animation, Canvas& canvas,
                           SheetSession& session, std::string layoutsPath)
    : mDocument(document), mAnimation(animation), mCanvas(canvas), mSession(session),
      mLayoutsPath(std::move(layoutsPath)), mNaming(Naming::None), mOpenNaming(false), mName(),
      mNameProblem(), mProblem(), mAskClose(false), mCloseAnswered(false), mAskDelete(false),
      mDeletePose(false)
{
}

bool LayoutEditor::editable() const
{
    return mDocument.isEditable(mAnimation.styleName());
}

void LayoutEditor::draw()
{
    // The label changes with the mark; the part after ### keeps it one node.
    const std::string label =
        std::string(mDocument.isDirty() ? "Edit Layout *" : "Edit Layout") + "###EditLayout";
    if (ImGui::TreeNode(label.c_str()))
    {
        if (mDocument.isDirty())
            noteLine("Unsaved changes.");
        drawStyle();
        drawPose();
        if (ImGui::Button("Save##Layout"))
            save();
        noteLine(mProblem);
        ImGui::TreePop();
    }
}

void LayoutEditor::drawPopups()
{
    drawNamePopup();
    drawQuestions();
}

void LayoutEditor::drawStyle()
{
    const std::string& style = mAnimation.styleName();
    if (ImGui::Button("New Style"))
        startNaming(Naming::NewStyle, "");
    if (!editable())
    {
        const nlohmann::json& played = mAnimation.styleNamed(style);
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
        mAskDelete = true;
        mDeletePose = false;
    }

    const nlohmann::json& value = mDocument.edited().at(style);
    int cols = fromJson<int>(value.at("cols"));
    int rows = fromJson<int>(value.at("rows"));
    const bool colsChanged = ImGui::InputInt("Cols", &cols);
    const bool rowsChanged = ImGui::InputInt("Rows", &rows);
    if (colsChanged || rowsChanged)
    {
        mDocument.setGrid(style, cols, rows);
        edited();
    }
    if (ImGui::Button("Use for sheets like this") && !mSession.fileName().empty())
    {
        mDocument.setSheets(style, sheetStem(mSession.fileName()));
        edited();
    }
    const auto sheets = value.find("sheets");
    if (sheets != value.end() && sheets->is_string())
        noteLine("Sheets: " + sheets->get<std::string>());
}

void LayoutEditor::drawPose()
{
    if (!editable())
        return;
    const std::string& style = mAnimation.styleName();
    const std::string& pose = mAnimation.poseName();
    if (ImGui::Button("New Pose"))
        startNaming(Naming::NewPose, "");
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
    if (ImGui::Button("Undo Last Frame"))
    {
        mDocument.undoLastFrame(style, pose);
        edited();
    }
    ImGui::SameLine();
    if (ImGui::Button("Clear##Pose"))
    {
        mDocument.clearFrames(style, pose);
        edited();
    }
    const nlohmann::json& poses = mDocument.edited().at(style).at("poses");
    const auto value = poses.find(pose);
    const bool boolean = value != poses.end() && value->is_object() && value->contains("loop") &&
                         value->at("loop").is_boolean();
    bool loop = boolean && value->at("loop").get<bool>();
    if (ImGui::Checkbox("Loop", &loop))
    {
        mDocument.setLoop(style, pose, loop);
        edited();
    }
    noteLine("Click cells in the Sheet view to add them to the pose.");
}

void LayoutEditor::copyToLayouts(const std::string& style, const nlohmann::json& grid)
{
    // A name of its own: the imported style keeps its own.
    std::string name = style + " copy";
    for (int n = 2; !mDocument.nameProblem(name).empty(); ++n)
        name = style + " copy " + std::to_string(n);
    mProblem = mDocument.addStyle(name, grid);
    if (!mProblem.empty())
        return;
    edited();
    if (const int index = indexOf(mAnimation.styles(), name); index >= 0)
        mAnimation.pickStyle(index);
}

void LayoutEditor::startNaming(Naming naming, const std::string& current)
{
    mNaming = naming;
    mOpenNaming = true;
    mNameProblem.clear();
    copyTruncated(current, mName, sizeof mName);
}

void LayoutEditor::drawNamePopup()
{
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
    if (ImGui::IsWindowAppearing())
        ImGui::SetKeyboardFocusHere();
    const bool entered =
        ImGui::InputText("##Name", mName, sizeof mName, ImGuiInputTextFlags_EnterReturnsTrue);
    noteLine(mNameProblem);
    if (ImGui::Button("Ok##Name") || entered)
        applyName();
    ImGui::SameLine();
    if (ImGui::Button("Cancel##Name"))
    {
        mNaming = Naming::None;
        ImGui::CloseCurrentPopup();
    }
    if (mNaming == Naming::None)
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void LayoutEditor::applyName()
{
    const std::string name(mName);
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
        const sf::Vector2i grid =
            guessGrid(image.getSize(), image.getSize().x > 0 ? image.getPixelsPtr() : nullptr);
        problem = mDocument.addStyle(name, grid.x, grid.y);
        selectStyle = name;
        selectPose.clear();
        break;
    }
    case Naming::RenameStyle:
        problem = mDocument.renameStyle(style, name);
        selectStyle = name;
        break;
    case Naming::NewPose:
        problem = mDocument.addPose(style, name);
        selectPose = name;
        break;
    case Naming::RenamePose:
        problem = mDocument.renamePose(style, pose, name);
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
    edited();
    if (const int index = indexOf(mAnimation.styles(), selectStyle);
        index >= 0 && selectStyle != mAnimation.styleName())
        mAnimation.pickStyle(index);
    if (const int index = indexOf(mAnimation.poses(), selectPose);
        index >= 0 && selectPose != mAnimation.poseName())
        mAnimation.pickPose(index);
}

void LayoutEditor::cellClicked(int cell)
{
    if (!editable() || mAnimation.poseName().empty() || cell < 0)
        return;
    mDocument.appendFrame(mAnimation.styleName(), mAnimation.poseName(), cell);
    edited();
}

void LayoutEditor::edited()
{
    mProblem.clear();
    mAnimation.setLayouts(mDocument.edited());
}

void LayoutEditor::save()
{
    try
    {
        mProblem = mDocument.save(mLayoutsPath);
    }
    catch (const std::exception& error)
    {
        mProblem = error.what();
    }
}

bool LayoutEditor::mayClose()
{
    if (!mDocument.isDirty() || mCloseAnswered)
        return true;
    mAskClose = true;
    return false;
}

} // namespace quelvo
