/*
 * Edits one pose's JSON in place: its entries, their timing, the direction and the repeat count.
 * Each edit finds the pose with poseOf, passes it through framesOf and checks its arguments before
 * it writes, so a false return comes before the first change. Lists that run parallel to "frames"
 * are recognised by having the same length, so they must be looked up while the lengths still
 * agree, and "frames" is changed after them. An edit that has written something ends with
 * changed(style).
 */
#include "animator/model/LayoutDocument.hpp"

#include <algorithm>
#include <vector>

// The frame strip's edits of a pose: its entries, their durations, the
// direction and how often it plays.

namespace quelvo
{

namespace
{

// The pose's frames, or null when they are not a list.
nlohmann::json* framesOf(nlohmann::json* pose)
{
    // Callers pass poseOf's result on unchecked, so a null pose ends here. A non-null result
    // therefore also tells them that the pose itself can be dereferenced.
    if (!pose)
        return nullptr;
    // find gives end() for a value that is not an object too, so such a pose also yields null.
    const auto frames = pose->find("frames");
    return frames == pose->end() || !frames->is_array() ? nullptr : &*frames;
}

// The pose's "durations" when they keep one entry per frame, or null.
nlohmann::json* durationsOf(nlohmann::json& pose)
{
    // Relies on framesOf having accepted the pose, since at() throws without "frames". A list of
    // another length cannot be paired with the entries and counts as absent: inserts, moves and
    // removals leave it alone, and setDurations replaces it.
    const auto durations = pose.find("durations");
    if (durations == pose.end() || !durations->is_array() ||
        durations->size() != pose.at("frames").size())
        return nullptr;
    return &*durations;
}

// The pose's other lists of one entry per frame: its "pivots" and each of its
// boxes. They follow every insert, move and removal of the strip, so that
// each entry keeps its own pivot and boxes.
struct EntryMarks
{
    // Points into the pose. Adding or erasing elements inside a list keeps it valid; dropping the
    // member from the pose would not.
    nlohmann::json* pivots = nullptr;
    std::vector<nlohmann::json*> boxes;
};

EntryMarks entryMarksOf(nlohmann::json& pose)
{
    EntryMarks marks;
    const std::size_t frames = pose.at("frames").size();
    const auto pivots = pose.find("pivots");
    if (pivots != pose.end() && pivots->is_array() && pivots->size() == frames)
        marks.pivots = &*pivots;
    const auto boxes = pose.find("boxes");
    if (boxes != pose.end() && boxes->is_object())
    {
        // Each box is judged on its own, so one list of the wrong length is passed over while the
        // others still follow the edit.
        for (auto& box : boxes->items())
        {
            if (box.value().is_array() && box.value().size() == frames)
                marks.boxes.push_back(&box.value());
        }
    }
    return marks;
}

// True for no entries at all. removeFrames refuses that case itself, while setDurations takes it
// to mean the whole pose.
bool within(const LayoutDocument::Entries& entries, std::size_t count)
{
    return std::all_of(entries.begin(), entries.end(),
                       [count](std::size_t entry) { return entry < count; });
}

// `entries` sorted and each once.
LayoutDocument::Entries normalised(LayoutDocument::Entries entries)
{
    // unique drops only neighbouring duplicates, so the sort has to come first: {3, 1, 3} becomes
    // {1, 3, 3} and then {1, 3}.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

// `to` is the position the value has afterwards, counted once it has been taken out. Moving 0 to 2
// in [a, b, c, d] leaves [b, c, d] and then gives [b, c, a, d]. Moving to the last position
// inserts at end(), which is valid.
void moveWithin(nlohmann::json& list, std::size_t from, std::size_t to)
{
    nlohmann::json value = list[from];
    list.erase(from);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(value));
}

} // namespace

// `at` may equal the number of frames, which appends the new entry.
bool LayoutDocument::insertFrame(const std::string& style, const std::string& pose, std::size_t at,
                                 int cell)
{
    nlohmann::json* value = poseOf(style, pose);
    nlohmann::json* frames = framesOf(value);
    if (!frames || cell < 0 || at > frames->size())
        return false;
    if (nlohmann::json* durations = durationsOf(*value))
    {
        // The new entry lasts as long as its neighbour: a pose mostly of one
        // timing stays so.
        const nlohmann::json lasts = durations->empty() ? nlohmann::json(100)
                                     : at > 0           ? (*durations)[at - 1]
                                                        : (*durations)[0];
        // `lasts` is a copy because inserting shifts the elements it was read from. With [80, 120]
        // and `at` 1 the list becomes [80, 80, 120].
        durations->insert(durations->begin() + static_cast<std::ptrdiff_t>(at), lasts);
    }
    const EntryMarks marks = entryMarksOf(*value);
    // A new entry stands where its neighbour's pivot is, and has no boxes.
    if (marks.pivots && !marks.pivots->empty())
    {
        const nlohmann::json pivot = at > 0 ? (*marks.pivots)[at - 1] : (*marks.pivots)[0];
        marks.pivots->insert(marks.pivots->begin() + static_cast<std::ptrdiff_t>(at), pivot);
    }
    // The null keeps the list as long as "frames", without which the next edit would no longer
    // recognise it; marksOf reads it as an entry without a rectangle.
    for (nlohmann::json* box : marks.boxes)
        box->insert(box->begin() + static_cast<std::ptrdiff_t>(at), nullptr);
    frames->insert(frames->begin() + static_cast<std::ptrdiff_t>(at), cell);
    changed(style);
    return true;
}

bool LayoutDocument::moveFrame(const std::string& style, const std::string& pose, std::size_t from,
                               std::size_t to)
{
    nlohmann::json* value = poseOf(style, pose);
    nlohmann::json* frames = framesOf(value);
    if (!frames || from >= frames->size() || to >= frames->size())
        return false;
    // Nothing moves, so this succeeds without reporting a change.
    if (from == to)
        return true;
    if (nlohmann::json* durations = durationsOf(*value))
        moveWithin(*durations, from, to);
    const EntryMarks marks = entryMarksOf(*value);
    if (marks.pivots)
        moveWithin(*marks.pivots, from, to);
    for (nlohmann::json* box : marks.boxes)
        moveWithin(*box, from, to);
    moveWithin(*frames, from, to);
    changed(style);
    return true;
}

// Removing every entry is allowed and leaves empty lists behind, which insertFrame can fill again.
bool LayoutDocument::removeFrames(const std::string& style, const std::string& pose,
                                  const Entries& entries)
{
    nlohmann::json* value = poseOf(style, pose);
    nlohmann::json* frames = framesOf(value);
    if (!frames || entries.empty() || !within(entries, frames->size()))
        return false;
    nlohmann::json* durations = durationsOf(*value);
    const EntryMarks marks = entryMarksOf(*value);
    // A duplicate would erase twice at one position, and the second time hit the frame that had
    // moved up into it.
    const Entries sorted = normalised(entries);
    // From the back, so that the positions still to remove stay put.
    for (auto entry = sorted.rbegin(); entry != sorted.rend(); ++entry)
    {
        // Every list loses the same position in the same round, so they stay in step. Removing {1,
        // 3} from [a, b, c, d] erases d, then b, and leaves [a, c].
        if (durations)
            durations->erase(*entry);
        if (marks.pivots)
            marks.pivots->erase(*entry);
        for (nlohmann::json* box : marks.boxes)
            box->erase(*entry);
        frames->erase(*entry);
    }
    changed(style);
    return true;
}

// Writes one of two forms: a single "duration" when the whole pose gets the same time, or a
// "durations" list when only some entries do.
bool LayoutDocument::setDurations(const std::string& style, const std::string& pose,
                                  const Entries& entries, int milliseconds, int othersMilliseconds)
{
    nlohmann::json* value = poseOf(style, pose);
    nlohmann::json* frames = framesOf(value);
    if (!frames || milliseconds < 1 || othersMilliseconds < 1 || !within(entries, frames->size()))
        return false;
    const Entries sorted = normalised(entries);
    // Counted after duplicates are gone: {0, 2, 2} on three frames is two entries, not the whole
    // pose.
    if (sorted.empty() || sorted.size() == frames->size())
    {
        value->erase("durations");
        (*value)["duration"] = milliseconds;
        changed(style);
        return true;
    }
    nlohmann::json durations;
    if (const nlohmann::json* own = durationsOf(*value))
        durations = *own;
    else
    {
        const auto duration = value->find("duration");
        // The entries not chosen keep the time they had: from a matching "durations" list, else
        // from "duration", and from othersMilliseconds only when neither is there. With three
        // frames, "duration" 80 and entry 1 set to 200, the list becomes [80, 200, 80].
        const nlohmann::json lasts = duration != value->end() && duration->is_number()
                                         ? *duration
                                         : nlohmann::json(othersMilliseconds);
        durations = nlohmann::json::array();
        for (std::size_t i = 0; i < frames->size(); ++i)
            durations.push_back(lasts);
    }
    for (const std::size_t entry : sorted)
        durations[entry] = milliseconds;
    // "durations" decide over "duration": one of them is enough.
    value->erase("duration");
    (*value)["durations"] = std::move(durations);
    changed(style);
    return true;
}

bool LayoutDocument::clearDurations(const std::string& style, const std::string& pose)
{
    nlohmann::json* value = poseOf(style, pose);
    if (!framesOf(value))
        return false;
    // The sum makes sure both members are erased; a short-circuiting test would stop after the
    // first. A pose that had neither still counts as a success, but no change is reported.
    if (value->erase("durations") + value->erase("duration") > 0)
        changed(style);
    return true;
}

bool LayoutDocument::setDirection(const std::string& style, const std::string& pose,
                                  Direction direction)
{
    nlohmann::json* value = poseOf(style, pose);
    if (!framesOf(value))
        return false;
    // A missing "direction" already means forward, so nothing is written. Once the member exists,
    // Forward is written out like the other directions.
    if (direction == Direction::Forward && !value->contains("direction"))
        return true;
    (*value)["direction"] = directionName(direction);
    changed(style);
    return true;
}

bool LayoutDocument::setRepeat(const std::string& style, const std::string& pose, int count)
{
    nlohmann::json* value = poseOf(style, pose);
    if (!framesOf(value) || count < 1)
        return false;
    // One play is what a pose without "repeat" gets, so the member is dropped rather than stored
    // as 1.
    if (count == 1)
        value->erase("repeat");
    else
        (*value)["repeat"] = count;
    changed(style);
    return true;
}

} // namespace quelvo
