/*
 * Reads and saves the layout file with checks around the plain JSON. Reading puts the path into
 * JSON errors and accepts only an object. Saving first compares the file on disk with what the
 * document last knew, and writes only when they agree, nothing is there, or an unreadable file was
 * kept aside. A refused save returns a line of text, a failed one throws.
 */
#include "animator/files/LayoutFile.hpp"

#include "animator/model/LayoutDocument.hpp"
#include "framework/AtomicFile.hpp"
#include "framework/Utility.hpp"

#include <optional>
#include <stdexcept>
#include <sys/stat.h>

namespace quelvo
{

nlohmann::json readLayoutFile(const std::string& path)
{
    nlohmann::json layouts;
    try
    {
        layouts = readJson(path);
    }
    catch (const nlohmann::json::exception& error)
    {
        throw std::runtime_error(path + ": " + error.what());
    }
    if (!layouts.is_object())
        throw std::runtime_error(path + ": must be an object, is " + layouts.type_name());
    return layouts;
}

std::string layoutFileProblem(const std::string& path, const std::exception& error)
{
    std::string message = error.what();
    // "[json.exception.parse_error.101] " says nothing to the artist.
    const std::size_t code = message.find("[json.exception.");
    // "a.json: [json.exception.parse_error.101] parse error" becomes "a.json: parse error": the
    // cut runs from the bracket through "] ", hence the 2.
    const std::size_t codeEnd = message.find("] ", code == std::string::npos ? 0 : code);
    if (code != std::string::npos && codeEnd != std::string::npos)
        message.erase(code, codeEnd + 2 - code);
    const std::string named = path + ": ";
    return message.rfind(named, 0) == 0 ? message : named + message;
}

std::string saveLayoutFile(LayoutDocument& document, const std::string& path)
{
    const char* const conflict = "Not saved: the file changed on disk; choose first.";
    if (document.hasConflict())
        return conflict;
    std::string note;
    struct stat info;
    // lstat does not follow links, so a link whose target is gone still counts as something there.
    if (::lstat(path.c_str(), &info) == 0)
    {
        std::optional<nlohmann::json> onDisk;
        try
        {
            onDisk = readJson(path);
        }
        catch (const std::exception&)
        {
            // A hand edit with a typo, or a folder: its bytes go aside, not away.
            try
            {
                note = path + " on disk could not be read; it was kept as " +
                       keepAside(path, keepAsideStamp());
            }
            catch (const std::runtime_error& error)
            {
                throw std::runtime_error(
                    "Not saved: " + path +
                    " on disk cannot be read, nor kept aside: " + error.what());
            }
        }
        if (onDisk && *onDisk != document.onDisk())
        {
            document.diskChanged(std::move(*onDisk));
            return document.hasConflict() ? conflict
                                          : "Not saved: the file changed on disk and was taken in.";
        }
    }
    nlohmann::json written = document.toSave();
    // Lists of frames and durations stay one line each, as written by hand.
    writeJson(path, written, JsonArrays::NumbersOnOneLine);
    // Reached only when writeJson did not throw, so after a failed write the document is not told
    // of a save.
    document.saved(std::move(written));
    return note;
}

} // namespace quelvo
