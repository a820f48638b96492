/*
 * Keeps the layout JSON twice, as last read or saved (mDisk) and as edited (mEdited), plus the
 * names of the styles that edits touched. An edit finds its style or pose in mEdited, refuses bad
 * input, changes the value in place and ends in changed(), which marks the style and records a
 * full copy for undo. undo() and redo() step through those copies and work the marks out again
 * against mDisk. toSave() lays the marked styles over mDisk, and saved() must follow the write to
 * clear the marks. A disk change that meets unsaved edits waits in mPending for keepEdits() or
 * takeDisk().
 */
#include "animator/model/LayoutDocument.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace quelvo
{

namespace
{

bool isBlank(const std::string& name)
{
    // An empty name finds nothing either, so it counts as blank. Names are not trimmed: " walk"
    // and "walk" are two different keys.
    return name.find_first_not_of(" \t") == std::string::npos;
}

// Points into `document` itself, so callers edit the poses in place. Null when the style is
// missing, is not an object or has no object under "poses".
nlohmann::json* posesOf(nlohmann::json& document, const std::string& style)
{
    const auto found = document.find(style);
    if (found == document.end() || !found->is_object())
        return nullptr;
    const auto poses = found->find("poses");
    return poses == found->end() || !poses->is_object() ? nullptr : &*poses;
}

} // namespace

LayoutDocument::LayoutDocument(nlohmann::json onDisk)
    : mDisk(std::move(onDisk)), mPending(), mConflict(false), mEdited(mDisk), mTouched(),
      mHistory(), mHistoryAt(0)
{
    startHistory();
}

std::string LayoutDocument::nameProblem(const std::string& name, const std::string& style) const
{
    const char* level = style.empty() ? "style" : "pose";
    if (isBlank(name))
        return std::string("A ") + level + " needs a name.";
    // Without a style, every top-level key counts as used, whatever its value. A pose name in a
    // style that does not exist passes here, so addPose() and renamePose() look the style up
    // first.
    const bool used = style.empty() ? mEdited.contains(name)
                                    : mEdited.contains(style) && mEdited.at(style).is_object() &&
                                          mEdited.at(style).contains("poses") &&
                                          mEdited.at(style).at("poses").is_object() &&
                                          mEdited.at(style).at("poses").contains(name);
    if (used)
        return std::string("There is already a ") + level + " named '" + name + "'" +
               (style.empty() ? "." : " in " + style + ".");
    return "";
}

std::string LayoutDocument::addStyle(const std::string& name, int cols, int rows)
{
    if (std::string problem = nameProblem(name); !problem.empty())
        return problem;
    mEdited[name] = {{"cols", std::max(1, cols)},
                     {"rows", std::max(1, rows)},
                     {"poses", nlohmann::json::object()}};
    changed(name);
    return "";
}

std::string LayoutDocument::addStyle(const std::string& name, nlohmann::json value)
{
    if (std::string problem = nameProblem(name); !problem.empty())
        return problem;
    mEdited[name] = std::move(value);
    changed(name);
    return "";
}

std::string LayoutDocument::renameStyle(const std::string& from, const std::string& to)
{
    if (!mEdited.contains(from))
        return "There is no style named '" + from + "'.";
    if (std::string problem = nameProblem(to); !problem.empty())
        return problem;
    // The value moves whole, with members the editor does not know. Renaming a style to its own
    // name never gets here, as nameProblem() finds it used; the erase below would otherwise delete
    // it.
    mEdited[to] = std::move(mEdited[from]);
    mEdited.erase(from);
    changed(from, to);
    return "";
}

void LayoutDocument::removeStyle(const std::string& name)
{
    // erase() returns how many members went, so an unknown name records no undo step.
    if (mEdited.erase(name) > 0)
        changed(name);
}

void LayoutDocument::setGrid(const std::string& style, int cols, int rows)
{
    // Without this check, operator[] below would create a missing style as a side effect.
    if (!isEditable(style))
        return;
    mEdited[style]["cols"] = std::max(1, cols);
    mEdited[style]["rows"] = std::max(1, rows);
    changed(style);
}

void LayoutDocument::setSheets(const std::string& style, const std::string& text)
{
    if (!isEditable(style))
        return;
    mEdited[style]["sheets"] = text;
    changed(style);
}

std::string LayoutDocument::addPose(const std::string& style, const std::string& name)
{
    nlohmann::json* poses = posesOf(mEdited, style);
    if (!poses)
        return "There is no style named '" + style + "' to add a pose to.";
    if (std::string problem = nameProblem(name, style); !problem.empty())
        return problem;
    (*poses)[name] = {{"frames", nlohmann::json::array()}, {"loop", true}};
    changed(style);
    return "";
}

std::string LayoutDocument::renamePose(const std::string& style, const std::string& from,
                                       const std::string& to)
{
    nlohmann::json* poses = posesOf(mEdited, style);
    if (!poses || !poses->contains(from))
        return "There is no pose named '" + from + "'.";
    if (std::string problem = nameProblem(to, style); !problem.empty())
        return problem;
    (*poses)[to] = std::move((*poses)[from]);
    poses->erase(from);
    changed(style);
    return "";
}

void LayoutDocument::removePose(const std::string& style, const std::string& pose)
{
    nlohmann::json* poses = posesOf(mEdited, style);
    if (poses && poses->erase(pose) > 0)
        changed(style);
}

nlohmann::json* LayoutDocument::poseOf(const std::string& style, const std::string& pose)
{
    nlohmann::json* poses = posesOf(mEdited, style);
    if (!poses)
        return nullptr;
    const auto found = poses->find(pose);
    return found == poses->end() || !found->is_object() ? nullptr : &*found;
}

void LayoutDocument::appendFrame(const std::string& style, const std::string& pose, int cell)
{
    nlohmann::json* value = poseOf(style, pose);
    if (!value || cell < 0)
        return;
    // operator[] adds a null "frames" when there is none, which the next lines turn into an array.
    nlohmann::json& frames = (*value)["frames"];
    if (!frames.is_array())
        frames = nlohmann::json::array();
    // Per-frame durations keep one entry per frame: the new one lasts as
    // long as the last.
    const auto durations = value->find("durations");
    // Compared before the frame is added, while the two lengths should still match; durations of
    // another length are left alone. Frames [4, 5] with durations [80, 120] become [4, 5, 6] and
    // [80, 120, 120] when cell 6 is appended.
    if (durations != value->end() && durations->is_array() && durations->size() == frames.size())
        durations->push_back(durations->empty() ? nlohmann::json(100) : durations->back());
    frames.push_back(cell);
    fitMarks(*value, frames.size());
    changed(style);
}

void LayoutDocument::undoLastFrame(const std::string& style, const std::string& pose)
{
    nlohmann::json* value = poseOf(style, pose);
    if (!value)
        return;
    nlohmann::json& frames = (*value)["frames"];
    if (!frames.is_array() || frames.empty())
        return;
    // The duration goes first, since the lengths are compared while the frame is still there. This
    // is a new edit with its own undo step, not a step back in mHistory.
    const auto durations = value->find("durations");
    if (durations != value->end() && durations->is_array() && durations->size() == frames.size())
        durations->erase(durations->size() - 1);
    frames.erase(frames.size() - 1);
    fitMarks(*value, frames.size());
    changed(style);
}

void LayoutDocument::clearFrames(const std::string& style, const std::string& pose)
{
    nlohmann::json* value = poseOf(style, pose);
    if (!value)
        return;
    (*value)["frames"] = nlohmann::json::array();
    // Emptied rather than removed, so that the lengths match again at 0 and the next appendFrame()
    // starts the list with 100.
    if (value->contains("durations"))
        (*value)["durations"] = nlohmann::json::array();
    fitMarks(*value, 0);
    changed(style);
}

void LayoutDocument::setLoop(const std::string& style, const std::string& pose, bool loop)
{
    nlohmann::json* value = poseOf(style, pose);
    if (!value)
        return;
    (*value)["loop"] = loop;
    changed(style);
}

bool LayoutDocument::isEditable(const std::string& style) const
{
    const auto found = mEdited.find(style);
    if (found == mEdited.end() || !found->is_object())
        return false;
    const auto isNumber = [&](const char* key)
    { return found->contains(key) && (found->at(key).is_number()); };
    return isNumber("cols") && isNumber("rows") && found->contains("poses") &&
           found->at("poses").is_object();
}

nlohmann::json LayoutDocument::toSave() const
{
    nlohmann::json document = mDisk;
    // A touched name missing from mEdited was removed or renamed away, so it leaves the document
    // too. Erasing a name the disk never had, such as a style added and then removed, does
    // nothing.
    for (const std::string& name : mTouched)
    {
        const auto edited = mEdited.find(name);
        if (edited != mEdited.end())
            document[name] = *edited;
        else
            document.erase(name);
    }
    return document;
}

void LayoutDocument::saved(nlohmann::json written)
{
    mDisk = written;
    mEdited = std::move(written);
    mTouched.clear();
    // The saved document is what is shown now; the history stays.
    mHistory[mHistoryAt] = mEdited;
}

void LayoutDocument::diskChanged(nlohmann::json onDisk)
{
    // Its own save read back, or a save of the same values: nothing new.
    if (onDisk == mDisk)
        return;
    if (isDirty())
    {
        // A further change on disk before the choice replaces the one kept aside: the newest wins.
        mPending = std::move(onDisk);
        mConflict = true;
        return;
    }
    mDisk = std::move(onDisk);
    mEdited = mDisk;
    startHistory();
}

void LayoutDocument::keepEdits()
{
    if (!mConflict)
        return;
    // mDisk must change before toSave() runs, because toSave() builds on it. With style A edited
    // here and B changed on disk, the result holds the edited A and the new B. mTouched stays, so
    // the edits still count as unsaved.
    mDisk = std::move(mPending);
    mConflict = false;
    mEdited = toSave();
    // The edits now stand on another document: undoing past this point
    // would bring back styles the disk changed.
    startHistory();
}

void LayoutDocument::takeDisk()
{
    if (!mConflict)
        return;
    mDisk = std::move(mPending);
    mConflict = false;
    mEdited = mDisk;
    mTouched.clear();
    startHistory();
}

void LayoutDocument::changed(const std::string& style, const std::string& alsoStyle)
{
    mTouched.insert(style);
    if (!alsoStyle.empty())
        mTouched.insert(alsoStyle);
    // An edit that sets the value already there adds no undo step and leaves the redo steps in
    // place.
    if (mEdited == mHistory[mHistoryAt])
        return;
    // Drops the steps that could be redone: with 5 documents and mHistoryAt at 2, 3 remain and the
    // new one becomes index 3.
    mHistory.resize(mHistoryAt + 1);
    // A long session keeps its recent steps; the oldest go.
    constexpr std::size_t scMaxSteps = 256;
    // Checked before the new document is added, so the list holds at most 257: the one shown and
    // 256 to go back to.
    if (mHistory.size() > scMaxSteps)
        mHistory.erase(mHistory.begin());
    mHistory.push_back(mEdited);
    // Taken from the size, as erasing the oldest document shifts the indices.
    mHistoryAt = mHistory.size() - 1;
}

void LayoutDocument::startHistory()
{
    // The list always holds at least this one document, which keeps mHistory[mHistoryAt] valid.
    mHistory.assign(1, mEdited);
    mHistoryAt = 0;
}

void LayoutDocument::restore(std::size_t at)
{
    mHistoryAt = at;
    mEdited = mHistory[at];
    // Unsaved is what differs from the disk now: undoing back to the last
    // save (or load) leaves nothing to save.
    mTouched.clear();
    for (const auto& [name, value] : mEdited.items())
    {
        const auto onDisk = mDisk.find(name);
        if (onDisk == mDisk.end() || *onDisk != value)
            mTouched.insert(name);
    }
    // The first pass cannot see styles that only the disk has. Undoing a saved rename of A to B
    // marks A there and B here, so saving writes A and drops B.
    for (const auto& [name, value] : mDisk.items())
    {
        if (!mEdited.contains(name))
            mTouched.insert(name);
    }
}

bool LayoutDocument::undo()
{
    // Refused during a conflict: restore() compares with mDisk, and could clear the marks of
    // unsaved edits while the newer document still waits in mPending.
    if (!canUndo() || mConflict)
        return false;
    restore(mHistoryAt - 1);
    return true;
}

bool LayoutDocument::redo()
{
    if (!canRedo() || mConflict)
        return false;
    restore(mHistoryAt + 1);
    return true;
}

} // namespace quelvo
