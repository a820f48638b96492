/*
 * Works out pivots and boxes for the frames of a sheet, then picks out those a pose needs.
 * asepriteSlices() spreads the sparse keys of the slices over all frames, while
 * texturePackerPivots() takes the pivots the frames carry. Both return marks indexed by sheet
 * frame, and their list of pivots is either empty or has one entry per frame. poseMarksOf()
 * depends on this when it looks up the frames of a pose.
 */
#include "animator/import/SheetImportFrames.hpp"

#include "framework/JsonText.hpp"

#include <algorithm>
#include <map>

namespace quelvo::sheetImport::detail
{

namespace
{

// One key of a slice as the file gives it.
struct SliceKey
{
    int frame = 0;
    sf::IntRect bounds;
    std::optional<sf::Vector2i> pivot;
};

SliceKey readKey(const Ordered& key, const std::string& where)
{
    if (!key.is_object())
        misfit(where, "must be an object, is " + jsonKind(key));
    SliceKey read;
    read.frame = intAt(key, where, "frame", 0);
    const Ordered& bounds = objectAt(key, where, "bounds");
    const std::string at = where + ".bounds";
    // The position may be negative, as intAt() has no lower bound here, but width and height may
    // not.
    read.bounds = {intAt(bounds, at, "x"), intAt(bounds, at, "y"), intAt(bounds, at, "w", 0),
                   intAt(bounds, at, "h", 0)};
    if (key.contains("pivot"))
    {
        const Ordered& pivot = objectAt(key, where, "pivot");
        read.pivot =
            sf::Vector2i(intAt(pivot, where + ".pivot", "x"), intAt(pivot, where + ".pivot", "y"));
    }
    return read;
}

// The key in effect at `frame`: the last whose frame is not after it.
const SliceKey* keyAt(const std::vector<SliceKey>& keys, int frame, bool (*wanted)(const SliceKey&))
{
    const SliceKey* found = nullptr;
    for (const SliceKey& key : keys)
    {
        // The keys need not be sorted, as the highest frame not after `frame` wins: with keys at
        // 0, 4 and 8, frame 6 gets the key at 4. Of two keys for the same frame, >= picks the one
        // listed later.
        if (wanted(key) && key.frame <= frame && (!found || key.frame >= found->frame))
            found = &key;
    }
    return found;
}

bool anyKey(const SliceKey&)
{
    return true;
}

// As the filter of keyAt() this passes over keys without a pivot, so an earlier pivot stays in
// effect across them.
bool pivotKey(const SliceKey& key)
{
    return key.pivot.has_value();
}

std::string freshBoxName(const std::map<std::string, int>& taken, const std::string& name)
{
    std::string fresh = name;
    for (int n = 2; taken.count(fresh) != 0; ++n)
        fresh = name + " " + std::to_string(n);
    return fresh;
}

} // namespace

PoseMarks asepriteSlices(const Ordered& document, std::size_t frameCount)
{
    PoseMarks marks;
    const auto meta = document.find("meta");
    if (meta == document.end() || !meta->contains("slices"))
        return marks;
    const Ordered& slices = meta->at("slices");
    if (!slices.is_array())
        misfit("meta.slices", "must be an array, is " + jsonKind(slices));
    std::map<std::string, int> taken;
    bool pivotFound = false;
    for (std::size_t s = 0; s < slices.size(); ++s)
    {
        const std::string where = "meta.slices[" + std::to_string(s) + "]";
        if (!slices[s].is_object())
            misfit(where, "must be an object, is " + jsonKind(slices[s]));
        const std::string name = stringAt(slices[s], where, "name");
        const Ordered& keysValue = member(slices[s], where, "keys");
        if (!keysValue.is_array())
            misfit(where + ".keys", "must be an array, is " + jsonKind(keysValue));
        std::vector<SliceKey> keys;
        for (std::size_t k = 0; k < keysValue.size(); ++k)
            keys.push_back(readKey(keysValue[k], where + ".keys[" + std::to_string(k) + "]"));

        PoseBox box{freshBoxName(taken, name), {}};
        taken[box.name] = 1;
        // Adds an entry for each frame, an empty one where the box is absent, so that the position
        // in `rects` stays the frame's number.
        for (std::size_t f = 0; f < frameCount; ++f)
        {
            const SliceKey* key = keyAt(keys, static_cast<int>(f), anyKey);
            if (key && key->bounds.width > 0 && key->bounds.height > 0)
                box.rects.emplace_back(key->bounds);
            else
                box.rects.emplace_back();
        }
        marks.boxes.push_back(std::move(box));

        // The key with a pivot that has the lowest frame stands in for the frames before it. With
        // pivots at 3 and 7, frames 0 to 6 use the key at 3 and later ones the key at 7.
        const SliceKey* first = nullptr;
        for (const SliceKey& key : keys)
        {
            if (key.pivot && (!first || key.frame < first->frame))
                first = &key;
        }
        // Later slices add their boxes above but no pivots, which keeps `pivots` at one entry per
        // frame.
        if (pivotFound || !first)
            continue;
        pivotFound = true;
        for (std::size_t f = 0; f < frameCount; ++f)
        {
            const SliceKey* key = keyAt(keys, static_cast<int>(f), pivotKey);
            const SliceKey& used = key ? *key : *first;
            // The slice's pivot counts from the corner of its bounds: bounds at (10, 20) with
            // pivot (4, 6) give (14, 26).
            marks.pivots.emplace_back(static_cast<float>(used.bounds.left + used.pivot->x),
                                      static_cast<float>(used.bounds.top + used.pivot->y));
        }
    }
    // The boxes in name order, as a pose lists them.
    std::sort(marks.boxes.begin(), marks.boxes.end(),
              [](const PoseBox& a, const PoseBox& b) { return a.name < b.name; });
    return marks;
}

PoseMarks texturePackerPivots(const std::vector<Frame>& frames)
{
    PoseMarks marks;
    bool any = false;
    for (const Frame& frame : frames)
        any = any || frame.pivot.has_value();
    if (!any)
        return marks;
    // Once one frame has a pivot, all get an entry; skipping a frame would shift the pivots of
    // those after it.
    for (const Frame& frame : frames)
    {
        // TexturePacker's own default pivot is the frame's centre.
        marks.pivots.push_back(
            frame.pivot.value_or(sf::Vector2f(static_cast<float>(frame.rect.size.x) * 0.5f,
                                              static_cast<float>(frame.rect.size.y) * 0.5f)));
    }
    return marks;
}

nlohmann::json poseMarksOf(const PoseMarks& sheetMarks, const nlohmann::json& cells)
{
    PoseMarks picked;
    // Every box of the sheet gets an empty counterpart in the same order, so that index `b` below
    // means the same box in both lists.
    for (const PoseBox& box : sheetMarks.boxes)
        picked.boxes.push_back({box.name, {}});
    for (const nlohmann::json& cell : cells)
    {
        // Marks follow the entries of the pose, repeats included: cells [2, 0, 2] pick the marks
        // of frames 2, 0 and 2. An index past the marks makes at() throw, which
        // importDescription() reports as an importProblem.
        const auto index = cell.get<std::size_t>();
        if (!sheetMarks.pivots.empty())
            picked.pivots.push_back(sheetMarks.pivots.at(index));
        for (std::size_t b = 0; b < sheetMarks.boxes.size(); ++b)
            picked.boxes[b].rects.push_back(sheetMarks.boxes[b].rects.at(index));
    }
    // A box no entry of the pose has is left out.
    std::vector<PoseBox> kept;
    // Boxes are dropped only after the loop above, because removing one earlier would break the
    // matching by index.
    for (PoseBox& box : picked.boxes)
    {
        bool present = false;
        for (const auto& rect : box.rects)
            present = present || rect.has_value();
        if (present)
            kept.push_back(std::move(box));
    }
    picked.boxes = std::move(kept);
    return marksJson(picked, cells.size());
}

} // namespace quelvo::sheetImport::detail
