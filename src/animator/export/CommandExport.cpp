/*
 * Runs one export from the command line, from the sheet's path to an exit code. The sheet is
 * decoded and the layouts are read first; the description beside the sheet is then added as
 * imported styles, so that it can claim the sheet like a layout style. The style is settled before
 * the pose, because a pose name is looked up among the picked style's poses. exportPoses does the
 * drawing and writing, and a failure ends as one line on `errors` and the value 1.
 */
#include "animator/export/CommandExport.hpp"

#include "animator/export/PoseExport.hpp"
#include "animator/files/LayoutFile.hpp"
#include "animator/import/SheetImport.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/LayoutDocument.hpp"
#include "animator/model/StyleFrames.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Err.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace quelvo
{

namespace
{

// The image library's complaints go to a buffer while it decodes, so that
// the one line said is the program's.
std::optional<sf::Image> decodeSheet(const std::string& path)
{
    std::ostringstream quiet;
    std::streambuf* const before = sf::err().rdbuf(quiet.rdbuf());
    sf::Image image;
    const bool decoded = std::filesystem::is_regular_file(path) && image.loadFromFile(path);
    // The old buffer goes back before either return: `quiet` ends with this function, and the
    // library's error stream would be left pointing at it.
    sf::err().rdbuf(before);
    if (!decoded || image.getSize().x == 0 || image.getSize().y == 0)
        return std::nullopt;
    return image;
}

// The sheet's own description, read as the window reads it, under its
// stem's name; an empty object without one.
nlohmann::json importedStyles(const std::filesystem::path& sheet)
{
    nlohmann::json styles = nlohmann::json::object();
    const std::string name = sheetImport::descriptionNameOf(sheet.filename().string());
    const std::filesystem::path description = sheet.parent_path() / name;
    std::error_code error;
    if (name.empty() || !std::filesystem::is_regular_file(description, error))
        return styles;
    // As the window reads it: a file larger than a description can be is
    // one that cannot be read.
    std::optional<std::string> text;
    std::ifstream in(description, std::ios::binary);
    // If the size cannot be read, file_size returns the largest value of its type, so the
    // comparison fails and `text` stays empty, as for a file that is too large.
    if (in && std::filesystem::file_size(description, error) <= sheetImport::scMaxDescriptionBytes)
    {
        std::string read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.bad())
            text = std::move(read);
    }
    // The key is the name less its last five characters, so "hero.json" is stored under "hero".
    // The entry is made even when `text` is empty: a description that exists but cannot be read
    // still gets its style.
    styles[name.substr(0, name.size() - 5)] =
        sheetImport::describedStyle(name, sheet.filename().string(), text);
    return styles;
}

int indexOf(const std::vector<std::string>& names, const std::string& name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

std::string listOf(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "none" : text;
}

} // namespace

int runCommandExport(const CommandExport& request, const std::string& layoutsPath,
                     std::ostream& errors)
{
    const auto fail = [&](const std::string& line)
    {
        errors << "murvane: " << line << std::endl;
        return 1;
    };
    const std::filesystem::path sheetPath(request.sheet);
    const std::optional<sf::Image> sheet = decodeSheet(request.sheet);
    if (!sheet)
        return fail(request.sheet + ": does not decode as a sheet image");

    nlohmann::json layouts;
    try
    {
        layouts = readLayoutFile(layoutsPath);
    }
    catch (const std::exception& error)
    {
        return fail(error.what());
    }
    const nlohmann::json imported = importedStyles(sheetPath);
    Animation animation(layouts);
    animation.setImportedStyles(imported);

    const std::string sheetName = sheetPath.filename().string();
    // The style that claims the sheet in the window claims it here; without
    // one, where the window keeps the stored choice, the first.
    int style = request.style.empty() ? animation.claimingStyle(sheetName)
                                      : indexOf(animation.styles(), request.style);
    // Only a request without a style name falls back to the first one. A name that matches nothing
    // must stay at -1 to reach the message below.
    if (request.style.empty() && style < 0 && !animation.styles().empty())
        style = 0;
    if (style < 0)
        return fail(request.style.empty() ? "no style to export " + sheetName + " with"
                                          : "no style named '" + request.style + "' (the styles: " +
                                                listOf(animation.styles()) + ")");
    animation.pickStyle(style);
    if (!request.pose.empty())
    {
        const int pose = indexOf(animation.poses(), request.pose);
        if (pose < 0)
            return fail("style '" + animation.styleName() + "' has no pose named '" + request.pose +
                        "' (its poses: " + listOf(animation.poses()) + ")");
        animation.pickPose(pose);
    }

    ExportChoice choice;
    // A scale outside the range is pulled in, not refused: 0 becomes 1 and 40 becomes 16.
    choice.look.zoom = std::clamp(request.scale, 1, 16);
    choice.allPoses = request.allPoses;
    // The last argument is false, so no folder is made for the output file.
    const ExportResult result = exportPoses(animation, *sheet, choice, request.out, false);
    if (!result.written)
    {
        // The test below compares with the exact text exportPoses returns for a single pose.
        // Reword it there and the note on why the pose cannot play is no longer added here.
        std::string why = result.message;
        if (!request.allPoses && why == "Not exported: no pose to play.")
            why += " " + animation.unplayableNote();
        return fail(why);
    }
    return 0;
}

} // namespace quelvo
