#pragma once

#include "animator/model/LayoutDocument.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <type_traits>
#include <utility>

namespace quelvo
{

class Animation;

/// The layout file being edited: its document (with undo), kept in step with
/// what plays by construction. The document changes only through edit(), and
/// every change that alters the edited layouts is handed to the animation
/// before edit() returns, so the preview always plays the document as it is.
/// Holds the last problem an edit or a save met, for the editor to show.
class EditSession
{
public:
    /// Over `document` and `animation`, which must outlive it; saves to
    /// `layoutsPath`.
    EditSession(LayoutDocument& document, Animation& animation, std::string layoutsPath);

    /// The document, to read.
    const LayoutDocument& document() const { return mDocument; }

    /// Applies `change` (a callable taking LayoutDocument&) and returns what
    /// it returns. When the edited layouts changed, the animation plays them
    /// and the last problem is cleared.
    template <typename Change> decltype(auto) edit(Change&& change)
    {
        const nlohmann::json before = mDocument.edited();
        if constexpr (std::is_void_v<std::invoke_result_t<Change, LayoutDocument&>>)
        {
            std::forward<Change>(change)(mDocument);
            follow(before);
        }
        else
        {
            auto result = std::forward<Change>(change)(mDocument);
            follow(before);
            return result;
        }
    }

    /// Undoes / redoes the last edit; false when there is none.
    bool undo();
    bool redo();

    /// Saves the document to the layout file (saveLayoutFile); what it says
    /// (a note, or why nothing was saved) becomes the problem line.
    void save();

    /// The layout file changed on disk to `onDisk` (LayoutDocument's
    /// diskChanged: with unsaved edits the choice waits).
    void diskChanged(nlohmann::json onDisk);

    /// The line about the last edit or save that did not go as asked; empty
    /// after an edit that changed the layouts.
    const std::string& problem() const { return mProblem; }
    void setProblem(std::string problem) { mProblem = std::move(problem); }

private:
    void follow(const nlohmann::json& before);

    LayoutDocument& mDocument;
    Animation& mAnimation;
    std::string mLayoutsPath;
    std::string mProblem;
};

} // namespace quelvo
