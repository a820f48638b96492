#pragma once

#include <cstddef>
#include <vector>

namespace quelvo
{

/// The entries picked in the frame strip, ascending, each once.
using StripEntries = std::vector<std::size_t>;

/// The strip's selection after a click on `entry`: that entry alone; with
/// `toggle` (Ctrl) the selection with `entry` added or taken out; with `range`
/// (Shift) every entry from `anchor` (the entry clicked last without Shift)
/// to `entry`, both included.
StripEntries clickedSelection(const StripEntries& selection, std::size_t anchor, std::size_t entry,
                              bool toggle, bool range);

} // namespace quelvo
