#pragma once

#include <nlohmann/json.hpp>

namespace quelvo
{

class SheetBrowser;

/// The styles of the mounted folder's sheets that have a description beside
/// them ("hero.png" with "hero.json", see sheetImport): an object of styles
/// named after the sheet without its extension ("hero"). A description that
/// cannot be read, or is too big to be one, gives a style that says so. The
/// first sheet of a name wins over another with the same stem.
nlohmann::json importDescriptions(const SheetBrowser& browser);

} // namespace quelvo
