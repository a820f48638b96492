/*
 * Draws the editor's three modal questions and carries out the answers. The questions about
 * deleting and closing are raised by flags that are used up here, while the one about a changed
 * file follows the document's own state. Deletions and the choice between two versions of the
 * layout go through the edit session; the answer about closing is left in mCloseAnswered for
 * closeAnswered() to report.
 */
#include "animator/edit/EditSession.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/LayoutDocument.hpp"
#include "animator/panel/LayoutEditor.hpp"
#include "animator/panel/PanelWidgets.hpp"

#include <imgui.h>

// The editor's questions: before a deletion, before unsaved edits are lost
// with the window, and when the file changed on disk under unsaved edits.

namespace quelvo
{

namespace
{

// The part after "##" is not shown in the title but counts towards the popup's id, so OpenPopup()
// and BeginPopupModal() must be given the very same string.
const char* const scDeletePopup = "Delete?##LayoutEditor";
const char* const scClosePopup = "Unsaved Layout##LayoutEditor";
const char* const scConflictPopup = "Layout File Changed##LayoutEditor";

} // namespace

void LayoutEditor::drawQuestions()
{
    // The request only sets a flag, because OpenPopup() must be called at the same id level as
    // BeginPopupModal(). The flag is cleared at once; left set, it would open the question again
    // after each answer.
    if (mAskDelete)
    {
        ImGui::OpenPopup(scDeletePopup);
        mAskDelete = false;
    }
    if (ImGui::BeginPopupModal(scDeletePopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
    {
        const std::string& style = mAnimation.styleName();
        const std::string& pose = mAnimation.poseName();
        ImGui::Text("Delete the %s '%s'?", mDeletePose ? "pose" : "style",
                    (mDeletePose ? pose : style).c_str());
        if (ImGui::Button("Delete##Confirm"))
        {
            // Copies: the names the animation holds change with the edit.
            const std::string styleName = style;
            const std::string poseName = pose;
            const bool deletePose = mDeletePose;
            mEdits.edit(
                [&](LayoutDocument& document)
                {
                    if (deletePose)
                        document.removePose(styleName, poseName);
                    else
                        document.removeStyle(styleName);
                });
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel##Delete") || escapePressed())
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }

    if (mAskClose)
    {
        ImGui::OpenPopup(scClosePopup);
        mAskClose = false;
    }
    if (ImGui::BeginPopupModal(scClosePopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
    {
        ImGui::TextUnformatted("The layout has unsaved changes.");
        if (ImGui::Button("Save##Close"))
        {
            save();
            // A save that fails leaves the document dirty; the question then counts as unanswered
            // and the edits are not lost with the window.
            mCloseAnswered = !mEdits.document().isDirty();
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Discard##Close"))
        {
            // Discarding only gives the answer; the document itself keeps its edits.
            mCloseAnswered = true;
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel##Close") || escapePressed())
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }

    // No flag is needed here: the question comes back as long as the document reports a conflict.
    // It has no Cancel and ignores Escape, so one of the two versions has to be chosen. The check
    // for an open popup avoids opening it anew in each frame.
    if (mEdits.document().hasConflict() && !ImGui::IsPopupOpen(scConflictPopup))
        ImGui::OpenPopup(scConflictPopup);
    if (ImGui::BeginPopupModal(scConflictPopup, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
    {
        ImGui::TextUnformatted("The layout file changed on disk while it has unsaved changes.");
        if (ImGui::Button("Keep My Changes"))
        {
            mEdits.edit([&](LayoutDocument& document) { document.keepEdits(); });
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Take the File"))
        {
            mEdits.edit([&](LayoutDocument& document) { document.takeDisk(); });
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
}

} // namespace quelvo
