// The layout document's edits of pivots and boxes (see PoseMarks), beside
// its other edits.
#include "animator/model/LayoutDocument.hpp"
#include "animator/model/PoseMarks.hpp"

#include <cmath>

namespace quelvo
{

namespace
{

// A pose without a "frames" array counts as having 0 entries.
std::size_t entriesOf(const nlohmann::json& pose)
{
    const auto frames = pose.find("frames");
    return frames != pose.end() && frames->is_array() ? frames->size() : 0;
}

std::string entryProblem(std::optional<std::size_t> entry, std::size_t entries)
{
    // No entry means the whole pose and passes even with 0 frames, so setBox() checks for that
    // itself. With 3 frames, entry 2 passes and entry 3 is refused.
    if (entry && *entry >= entries)
        return "No frame " + std::to_string(*entry) + ": the pose has " + std::to_string(entries) +
               ".";
    return "";
}

} // namespace

// Call it after "frames" has changed, with the new count. Lists that are more than one entry short
// are left as they are.
void LayoutDocument::fitMarks(nlohmann::json& pose, std::size_t frames)
{
    const auto pivots = pose.find("pivots");
    if (pivots != pose.end() && pivots->is_array())
    {
        // An empty list has no last pivot to repeat and stays empty.
        if (pivots->size() + 1 == frames && !pivots->empty())
            pivots->push_back(pivots->back());
        while (pivots->size() > frames)
            pivots->erase(pivots->size() - 1);
    }
    const auto boxes = pose.find("boxes");
    if (boxes == pose.end() || !boxes->is_object())
        return;
    for (auto& box : boxes->items())
    {
        nlohmann::json& rects = box.value();
        if (!rects.is_array())
            continue;
        // Unlike pivots, an empty list grows too: after clearFrames() a box keeps its name with no
        // entries, and the next frame gives it one null.
        if (rects.size() + 1 == frames)
            rects.push_back(nullptr);
        while (rects.size() > frames)
            rects.erase(rects.size() - 1);
    }
}

std::string LayoutDocument::setPivot(const std::string& style, const std::string& pose,
                                     std::optional<std::size_t> entry, sf::Vector2f point)
{
    nlohmann::json* value = poseOf(style, pose);
    if (!value)
        return "No pose " + style + "/" + pose + ".";
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return "A pivot must be a point.";
    const std::size_t entries = entriesOf(*value);
    if (std::string problem = entryProblem(entry, entries); !problem.empty())
        return problem;
    if (!entry)
    {
        // "pivots" goes so that the single pivot is the only one the pose holds.
        value->erase("pivots");
        (*value)["pivot"] = pointJson(point);
        changed(style);
        return "";
    }
    // Every entry keeps the pivot it had: the pose's one, its own, or the
    // style's.
    nlohmann::json pivots = nlohmann::json::array();
    const auto own = value->find("pivots");
    // Points into the pose, so "pivot" may be erased only after the loop below has copied it.
    const nlohmann::json* one = value->contains("pivot") ? &value->at("pivot") : nullptr;
    const nlohmann::json& styleValue = mEdited.at(style);
    // The style's pivot counts only when the pose has neither "pivot" nor "pivots" of its own.
    if (!one && own == value->end() && styleValue.contains("pivot"))
        one = &styleValue.at("pivot");
    // With 3 frames, a single pivot P and entry 1 set to Q, the list becomes [P, Q, P]. A single
    // pivot goes before the pose's own list, and entries without any take the new point.
    for (std::size_t i = 0; i < entries; ++i)
    {
        if (i == *entry)
            pivots.push_back(pointJson(point));
        else if (one)
            pivots.push_back(*one);
        else if (own != value->end() && own->is_array() && i < own->size())
            pivots.push_back((*own)[i]);
        else
            pivots.push_back(pointJson(point));
    }
    value->erase("pivot");
    (*value)["pivots"] = std::move(pivots);
    changed(style);
    return "";
}

void LayoutDocument::removePivot(const std::string& style, const std::string& pose)
{
    nlohmann::json* value = poseOf(style, pose);
    // Adding the two counts runs both erases, where || would skip the second after the first
    // succeeded. A sum of 0 means there was nothing to drop and no edit to record.
    if (!value || (value->erase("pivot") + value->erase("pivots")) == 0)
        return;
    changed(style);
}

std::string LayoutDocument::setBox(const std::string& style, const std::string& pose,
                                   const std::string& name, std::optional<std::size_t> entry,
                                   const sf::IntRect& rect)
{
    nlohmann::json* value = poseOf(style, pose);
    if (!value)
        return "No pose " + style + "/" + pose + ".";
    if (name.find_first_not_of(" \t") == std::string::npos)
        return "A box needs a name.";
    if (rect.width < 1 || rect.height < 1)
        return "A box must be at least 1 x 1 pixels.";
    const std::size_t entries = entriesOf(*value);
    if (std::string problem = entryProblem(entry, entries); !problem.empty())
        return problem;
    if (entries == 0)
        return "The pose has no frames to put a box on.";
    // Reached only after every refusal, because operator[] creates "boxes" and a refused call must
    // change nothing.
    nlohmann::json& boxes = (*value)["boxes"];
    if (!boxes.is_object())
        boxes = nlohmann::json::object();
    nlohmann::json& rects = boxes[name];
    // A list whose length does not match the frames is started afresh, which drops its old
    // rectangles.
    if (!rects.is_array() || rects.size() != entries)
        rects = nlohmann::json::array();
    while (rects.size() < entries)
        rects.push_back(nullptr);
    for (std::size_t i = 0; i < entries; ++i)
    {
        // Stored as an array of four numbers: left, top, width, height. Null marks an entry
        // without the box.
        if (!entry || i == *entry)
            rects[i] = {rect.left, rect.top, rect.width, rect.height};
    }
    changed(style);
    return "";
}

void LayoutDocument::removeBox(const std::string& style, const std::string& pose,
                               const std::string& name, std::optional<std::size_t> entry)
{
    nlohmann::json* value = poseOf(style, pose);
    if (!value || !value->contains("boxes") || !value->at("boxes").is_object())
        return;
    nlohmann::json& boxes = value->at("boxes");
    const auto box = boxes.find(name);
    if (box == boxes.end())
        return;
    if (entry)
    {
        // Taking a box off an entry that has none is no edit and adds no undo step.
        if (!box->is_array() || *entry >= box->size() || box->at(*entry).is_null())
            return;
        // Null rather than erased, so that later entries keep their positions. The box's name
        // stays even when no entry has a rectangle left.
        box->at(*entry) = nullptr;
    }
    else
        boxes.erase(box);
    // True only after the last box was erased by name. `boxes` refers into the member removed here
    // and must not be used afterwards.
    if (boxes.empty())
        value->erase("boxes");
    changed(style);
}

} // namespace quelvo
