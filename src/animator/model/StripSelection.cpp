/*
 * Works out the frame strip's next selection from the current one and the modifiers of a click;
 * range wins over toggle when both are set.
 */
#include "animator/model/StripSelection.hpp"

#include <algorithm>

namespace quelvo
{

StripEntries clickedSelection(const StripEntries& selection, std::size_t anchor, std::size_t entry,
                              bool toggle, bool range)
{
    if (range)
    {
        StripEntries entries;
        for (std::size_t at = std::min(anchor, entry); at <= std::max(anchor, entry); ++at)
            entries.push_back(at);
        return entries;
    }
    if (!toggle)
        return {entry};
    StripEntries entries = selection;
    const auto found = std::find(entries.begin(), entries.end(), entry);
    // upper_bound() needs the selection sorted, and inserting there keeps it so.
    if (found != entries.end())
        entries.erase(found);
    else
        entries.insert(std::upper_bound(entries.begin(), entries.end(), entry), entry);
    return entries;
}

} // namespace quelvo
