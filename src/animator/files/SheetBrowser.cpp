#include "animator/files/SheetBrowser.hpp"

#include "animator/files/SheetFiles.hpp"

#include <physfs.h>
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace quelvo
{

namespace
{

PHYSFS_EnumerateCallbackResult collectName(void* data, const char*, const char* name)
{
    static_cast<std::vector<std::string>*>(data)->emplace_back(name);
    return PHYSFS_ENUM_OK;
}

// A header is not searched for beyond the room metadata may take.
constexpr PHYSFS_uint64 scMaxHeaderSearch = 32 << 20;

// The image header is read through these straight from the virtual file
// system, so that nothing is read whole before the header has been checked.
struct HeaderReader
{
    PHYSFS_File* file;
    bool ended;
};

int readHeader(void* user, char* data, int size)
{
    auto& reader = *static_cast<HeaderReader*>(user);
    const PHYSFS_sint64 at = PHYSFS_tell(reader.file);
    const PHYSFS_sint64 read =
        reader.ended || at < 0 || static_cast<PHYSFS_uint64>(at) > scMaxHeaderSearch
            ? 0
            : PHYSFS_readBytes(reader.file, data, static_cast<PHYSFS_uint64>(size));
    if (read <= 0)
    {
        reader.ended = true;
        return 0;
    }
    return static_cast<int>(read);
}

void skipHeader(void* user, int count)
{
    auto& reader = *static_cast<HeaderReader*>(user);
    const PHYSFS_sint64 at = PHYSFS_tell(reader.file);
    if (reader.ended || at < 0 || count < 0 ||
        !PHYSFS_seek(reader.file,
                     static_cast<PHYSFS_uint64>(at) + static_cast<PHYSFS_uint64>(count)))
        reader.ended = true;
}

int headerEnded(void* user)
{
    const auto& reader = *static_cast<HeaderReader*>(user);
    return reader.ended || PHYSFS_eof(reader.file);
}

// Reads `file` whole into `data` when its header describes an image a
// texture can hold and its size fits that image; returns why not, or an
// empty text. Only bytes actually read count: an archive entry may claim, or
// inflate to, any size.
std::string readSheet(PHYSFS_File* file, std::vector<char>& data, std::uint64_t maxSide)
{
    HeaderReader reader{file, false};
    const stbi_io_callbacks callbacks{readHeader, skipHeader, headerEnded};
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_callbacks(&callbacks, &reader, &width, &height, &channels))
        return "is not an image the graphics library reads";

    const sheetFiles::Header header{width, height};
    if (std::string refusal = sheetFiles::headerRefusal(header, maxSide); !refusal.empty())
        return refusal;

    const std::uint64_t limit = sheetFiles::readLimit(header, maxSide);
    if (!PHYSFS_seek(file, 0))
        return "cannot be read";
    // Reserved room costs nothing until it is filled, and growing into it
    // copies nothing.
    std::vector<char> chunk(1 << 16);
    const PHYSFS_sint64 claimed = PHYSFS_fileLength(file);
    if (claimed > 0)
        data.reserve(std::min(static_cast<std::uint64_t>(claimed), limit + chunk.size()));
    while (true)
    {
        const PHYSFS_sint64 read = PHYSFS_readBytes(file, chunk.data(), chunk.size());
        if (read <= 0)
            break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + read);
        if (data.size() > limit)
            break;
    }
    return sheetFiles::sizeRefusal(header, data.size(), maxSide);
}

// Why `path` could not be mounted, as the panel says it.
std::string whyNotMounted(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (path.empty() || !std::filesystem::exists(status))
        return "does not exist";
    if (::access(path.c_str(), R_OK) != 0)
        return "is not readable";
    if (std::filesystem::is_directory(status) && ::access(path.c_str(), X_OK) != 0)
        return "is not readable";
    return "is not a folder or a supported archive";
}

} // namespace

SheetBrowser::SheetBrowser(const std::string& folder, const std::string& filterText,
                           int selectedFile, unsigned int maxTextureSide)
    : mFolderField(), mMounted(), mRoot(), mMountProblem(), mFollowed(), mFiles(), mJsonFiles(),
      mFilter(filterText), mSelectedFile(selectedFile), mMaxTextureSide(maxTextureSide),
      mFilteredFiles(), mFilteredBy(), mFilteredValid(false)
{
    copyTruncated(folder, mFolderField, scFolderFieldSize);
}

bool SheetBrowser::search()
{
    if (char** searchPath = PHYSFS_getSearchPath())
    {
        for (char** entry = searchPath; *entry; ++entry)
            PHYSFS_unmount(*entry);
        PHYSFS_freeList(searchPath);
    }
    mFiles.clear();
    mJsonFiles.clear();
    mFilteredValid = false;
    mMounted.clear();
    mRoot.clear();
    mMountProblem.clear();

    const std::string path = folderText();
    if (!PHYSFS_mount(path.c_str(), nullptr, 1))
    {
        mMountProblem = whyNotMounted(path);
        return false;
    }
    mMounted = path;
    list();
    // An archive of one folder: its sheets are inside that folder.
    if (mFiles.empty())
    {
        std::vector<std::string> entries;
        PHYSFS_enumerate("/", collectName, &entries);
        PHYSFS_Stat info;
        if (entries.size() == 1 && PHYSFS_stat(entries.front().c_str(), &info) &&
            info.filetype == PHYSFS_FILETYPE_DIRECTORY)
        {
            mRoot = entries.front() + "/";
            list();
        }
    }
    return true;
}

bool SheetBrowser::rescan()
{
    if (mMounted.empty())
        return false;
    // PhysicsFS reads an archive's directory once, when it is mounted: a
    // changed archive is only seen through a new mount.
    PHYSFS_unmount(mMounted.c_str());
    mFiles.clear();
    mJsonFiles.clear();
    mFilteredValid = false;
    if (!PHYSFS_mount(mMounted.c_str(), nullptr, 1))
        return false;
    return list();
}

bool SheetBrowser::list()
{
    // Collected and sorted here: the library's own sorted listing inserts
    // name by name and slows to a crawl on folders of many thousands.
    std::vector<std::string> names;
    const bool listed = PHYSFS_enumerate(mRoot.empty() ? "/" : mRoot.c_str(), collectName, &names);
    mJsonFiles.clear();
    for (const std::string& name : names)
    {
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
            mJsonFiles.push_back(name);
    }
    std::sort(mJsonFiles.begin(), mJsonFiles.end());
    mFiles = sheetFiles::sheetNames(std::move(names));
    mFilteredValid = false;
    return listed;
}

std::string SheetBrowser::diskPathOf(const std::string& name) const
{
    if (mMounted.empty())
        return "";
    std::error_code error;
    if (std::filesystem::is_directory(mMounted, error))
        return mMounted + "/" + mRoot + name;
    return mMounted;
}

void SheetBrowser::followSheet(const std::string& name)
{
    mFollowed = name;
    const std::vector<std::string>& files = filteredFiles();
    const auto found = std::find(files.begin(), files.end(), name);
    mSelectedFile = found == files.end() ? -1 : static_cast<int>(found - files.begin());
}

SheetBrowser::Sheet SheetBrowser::read(const std::string& name) const
{
    Sheet sheet;
    const std::string path = mRoot + name;
    // Opening a pipe or a device in the sheet folder would block or never end.
    PHYSFS_Stat info;
    if (PHYSFS_stat(path.c_str(), &info) && info.filetype == PHYSFS_FILETYPE_OTHER)
        return sheet;

    PHYSFS_File* file = PHYSFS_openRead(path.c_str());
    if (!file)
        return sheet;
    sheet.opened = true;
    sheet.refusal = readSheet(file, sheet.bytes, mMaxTextureSide);
    PHYSFS_close(file);
    if (!sheet.refusal.empty())
        sheet.bytes = {};
    return sheet;
}

std::optional<std::string> SheetBrowser::readText(const std::string& name, std::size_t limit) const
{
    const std::string path = mRoot + name;
    PHYSFS_Stat info;
    if (!PHYSFS_stat(path.c_str(), &info) || info.filetype != PHYSFS_FILETYPE_REGULAR)
        return std::nullopt;
    PHYSFS_File* file = PHYSFS_openRead(path.c_str());
    if (!file)
        return std::nullopt;
    // Only bytes actually read count, as for sheets.
    std::string text;
    std::vector<char> chunk(1 << 16);
    bool whole = true;
    while (true)
    {
        const PHYSFS_sint64 read = PHYSFS_readBytes(file, chunk.data(), chunk.size());
        if (read <= 0)
            break;
        text.append(chunk.data(), static_cast<std::size_t>(read));
        if (text.size() > limit)
        {
            whole = false;
            break;
        }
    }
    PHYSFS_close(file);
    if (!whole)
        return std::nullopt;
    return text;
}

const std::vector<std::string>& SheetBrowser::filteredFiles()
{
    const std::string text = mFilter.getText();
    if (!mFilteredValid || text != mFilteredBy)
    {
        mFilteredFiles.clear();
        for (const std::string& name : mFiles)
        {
            if (mFilter.passes(name))
                mFilteredFiles.push_back(name);
        }
        mFilteredBy = text;
        mFilteredValid = true;
    }
    return mFilteredFiles;
}

std::string SheetBrowser::folderText() const
{
    return std::string(mFolderField, strnlen(mFolderField, scFolderFieldSize));
}

} // namespace quelvo
