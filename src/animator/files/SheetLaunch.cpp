/*
 * Turns a command-line path into a folder to mount with an optional sheet name, or a refusal, and
 * picks the sheet to open at start. inspect() resolves and classifies the path, then passes it to
 * decide() with mountable() as the mount test. startsOnStoredFolder() and sheetToOpen() weigh that
 * request against the remembered settings.
 */
#include "animator/files/SheetLaunch.hpp"

#include "animator/files/SheetBrowser.hpp"
#include "animator/files/SheetFiles.hpp"

#include <physfs.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quelvo::sheetLaunch
{

namespace fs = std::filesystem;

namespace
{

Outcome refuse(const std::string& why)
{
    return {std::nullopt, why};
}

const char* const scNotASheetFolder =
    "is neither a folder, an archive (ZIP, 7z) nor a sheet image (.png, .jpg, .bmp)";

bool mountable(const std::string& path)
{
    // Started for the check when nobody has started it; the program starts
    // it again for the run.
    const bool started = PHYSFS_isInit() == 0 && PHYSFS_init(nullptr) != 0;
    const bool mounted = PHYSFS_mount(path.c_str(), nullptr, 1) != 0;
    if (mounted)
        PHYSFS_unmount(path.c_str());
    // Shut down only if this call started it; a file system already in use stays initialised.
    if (started)
        PHYSFS_deinit();
    return mounted;
}

} // namespace

Outcome decide(const std::string& path, PathKind kind,
               const std::function<bool(const std::string&)>& mounts)
{
    const fs::path whole(path);
    // A list of one name goes through the sheet list's own filter, so both agree on what a sheet
    // is.
    const bool isSheet =
        kind == PathKind::File && !sheetFiles::sheetNames({whole.filename().string()}).empty();
    const std::string folder = isSheet ? whole.parent_path().string() : path;
    // The field's 255 bytes include the terminator: a folder of 254 bytes fits, one of 255 is
    // refused.
    if (folder.size() >= SheetBrowser::scFolderFieldSize)
        return refuse(
            "names a folder of " + std::to_string(folder.size()) + " bytes, longer than the " +
            std::to_string(SheetBrowser::scFolderFieldSize - 1) + " the folder field holds");
    if (isSheet)
        return {LaunchRequest{folder, whole.filename().string()}, ""};
    // The kind is tested first, so a pipe or device never reaches `mounts`.
    if (kind == PathKind::Other || !mounts(path))
        return refuse(kind == PathKind::Folder ? "is a folder that cannot be mounted"
                                               : scNotASheetFolder);
    return {LaunchRequest{path, ""}, ""};
}

Outcome inspect(const std::string& argument)
{
    if (argument.empty())
        return refuse("an empty PATH names nothing");
    std::error_code error;
    // canonical() needs an existing path, so a missing one is refused here with the system's
    // message.
    const fs::path path = fs::canonical(argument, error);
    if (error)
        return refuse(error.message());
    const fs::file_status status = fs::status(path, error);
    if (error)
        return refuse(error.message());
    const PathKind kind = fs::is_directory(status)      ? PathKind::Folder
                          : fs::is_regular_file(status) ? PathKind::File
                                                        : PathKind::Other;
    return decide(path.string(), kind, mountable);
}

bool startsOnStoredFolder(const std::string& stored, const std::optional<LaunchRequest>& launch)
{
    std::error_code error;
    // With the error argument, a comparison that fails counts as a different folder instead of
    // throwing.
    return !launch || std::filesystem::equivalent(stored, launch->folder, error);
}

std::string sheetToOpen(const std::vector<std::string>& all,
                        const std::vector<std::string>& filtered, const std::string& requested,
                        const std::optional<StoredSheet>& stored)
{
    // Returned without looking in `all`, so the caller may get a name the folder lacks.
    if (!requested.empty())
        return requested;
    if (stored)
    {
        if (!stored->name.empty() && std::find(all.begin(), all.end(), stored->name) != all.end())
            return stored->name;
        // The sign is tested before the cast, which would turn -1 into a huge index. With three
        // entries, index 2 is the last accepted.
        const bool listed =
            stored->index >= 0 && static_cast<std::size_t>(stored->index) < filtered.size();
        return listed ? filtered[static_cast<std::size_t>(stored->index)] : "";
    }
    return filtered.empty() ? "" : filtered.front();
}

} // namespace quelvo::sheetLaunch
