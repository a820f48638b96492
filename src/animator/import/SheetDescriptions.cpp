/*
 * Turns the sheets of a SheetBrowser that have a matching JSON description into one object of
 * styles, keyed by the description's name without its extension. A description that cannot be read
 * still gets an entry, which holds an importProblem instead of frames.
 */
#include "animator/import/SheetDescriptions.hpp"

#include "animator/files/SheetBrowser.hpp"
#include "animator/import/SheetImport.hpp"

#include <algorithm>

namespace quelvo
{

namespace
{

// Far more than any packer writes for a sheet a texture can hold.
constexpr std::size_t scMaxDescriptionBytes = 16 << 20;

} // namespace

nlohmann::json importDescriptions(const SheetBrowser& browser)
{
    nlohmann::json styles = nlohmann::json::object();
    const std::vector<std::string>& descriptions = browser.jsonFiles();
    for (const std::string& sheet : browser.files())
    {
        const std::string description = sheetImport::descriptionNameOf(sheet);
        // The binary search needs jsonFiles() in ascending order.
        if (description.empty() ||
            !std::binary_search(descriptions.begin(), descriptions.end(), description))
            continue;
        const std::string name = description.substr(0, description.size() - 5);
        // "hero.png" and "hero.webp" both lead to "hero.json"; the sheet listed first keeps the
        // entry.
        if (styles.contains(name))
            continue;
        const std::optional<std::string> text =
            browser.readText(description, scMaxDescriptionBytes);
        if (text)
            styles[name] = sheetImport::importDescription(description, sheet, *text);
        else
            styles[name] = {{"importProblem", description + ": cannot be read"},
                            {"image", sheet},
                            {"source", description}};
    }
    return styles;
}

} // namespace quelvo
