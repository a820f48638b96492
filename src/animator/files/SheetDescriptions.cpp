/*
 * Pairs the browser's sheets with the JSON descriptions beside them and gathers the resulting
 * styles into one object, keeping no state between calls.
 */
#include "animator/files/SheetDescriptions.hpp"

#include "animator/files/SheetBrowser.hpp"
#include "animator/import/SheetImport.hpp"

#include <algorithm>

namespace quelvo
{

nlohmann::json importDescriptions(const SheetBrowser& browser)
{
    nlohmann::json styles = nlohmann::json::object();
    const std::vector<std::string>& descriptions = browser.jsonFiles();
    for (const std::string& sheet : browser.files())
    {
        const std::string description = sheetImport::descriptionNameOf(sheet);
        // Binary search relies on jsonFiles() being in byte order.
        if (description.empty() ||
            !std::binary_search(descriptions.begin(), descriptions.end(), description))
            continue;
        // Drops the five characters of ".json", so "hero.json" gives "hero".
        const std::string name = description.substr(0, description.size() - 5);
        // Checked before reading, so a later sheet with the same stem costs no file access.
        if (styles.contains(name))
            continue;
        styles[name] = sheetImport::describedStyle(
            description, sheet, browser.readText(description, sheetImport::scMaxDescriptionBytes));
    }
    return styles;
}

} // namespace quelvo
