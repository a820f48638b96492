/*
 * Runs undo, redo, saving and disk changes through edit(), which compares the layouts before and
 * after and passes changed ones to the animation through follow().
 */
#include "animator/edit/EditSession.hpp"

#include "animator/files/LayoutFile.hpp"
#include "animator/model/Animation.hpp"

#include <exception>

namespace quelvo
{

EditSession::EditSession(LayoutDocument& document, Animation& animation, std::string layoutsPath)
    : mDocument(document), mAnimation(animation), mLayoutsPath(std::move(layoutsPath)), mProblem()
{
}

void EditSession::follow(const nlohmann::json& before)
{
    if (mDocument.edited() == before)
        return;
    mProblem.clear();
    mAnimation.setLayouts(mDocument.edited());
}

bool EditSession::undo()
{
    return edit([](LayoutDocument& document) { return document.undo(); });
}

bool EditSession::redo()
{
    return edit([](LayoutDocument& document) { return document.redo(); });
}

void EditSession::save()
{
    try
    {
        // The assignment comes after edit() has returned, so what the save says survives the
        // clearing in follow().
        mProblem = edit([this](LayoutDocument& document)
                        { return saveLayoutFile(document, mLayoutsPath); });
    }
    catch (const std::exception& error)
    {
        mProblem = error.what();
    }
}

void EditSession::diskChanged(nlohmann::json onDisk)
{
    edit([&onDisk](LayoutDocument& document) { document.diskChanged(std::move(onDisk)); });
}

} // namespace quelvo
