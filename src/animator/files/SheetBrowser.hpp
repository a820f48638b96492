#pragma once

#include "animator/model/TextFilter.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quelvo
{

/// The folder or archive of sheets, through the virtual file system: the
/// folder field, the mounted folder's sheet names, the list as the filter
/// shows it, the selected entry, and reading a sheet's bytes with the checks
/// that keep a hostile file from costing more than a real sheet.
///
/// The virtual file system must be initialised while a browser searches or
/// reads; the browser mounts one folder at a time, replacing every other.
class SheetBrowser
{
public:
    /// Room of the folder field, terminator included.
    static constexpr std::size_t scFolderFieldSize = 255;

    /// What reading a sheet gave.
    struct Sheet
    {
        bool opened = false;     ///< the file exists and is a file that can be read
        std::vector<char> bytes; ///< the whole file, when nothing refused it
        std::string refusal;     ///< why the bytes were not read, or empty
    };

    /// A browser whose folder field holds `folder` (cut to the field's room on
    /// a character boundary) and whose filter holds `filterText`; nothing is
    /// mounted yet. A sheet may have as many pixels as a texture of
    /// `maxTextureSide` pixels a side (the graphics card's largest) holds.
    SheetBrowser(const std::string& folder, const std::string& filterText, int selectedFile,
                 unsigned int maxTextureSide);

    /// Unmounts everything, then mounts the folder field's path and lists its
    /// sheets. Returns false, with an empty list, when it cannot be mounted;
    /// mountProblem() then says why. An archive whose only content is one
    /// folder (as `zip -r sheets.zip sheets/` makes it) lists that folder.
    bool search();

    /// Lists the mounted folder again, as it is now; the folder field is not
    /// read. Returns false when it can no longer be listed.
    bool rescan();

    /// Why the last search failed ("does not exist", "is not readable",
    /// "is not a folder or a supported archive"), or empty.
    const std::string& mountProblem() const { return mMountProblem; }

    /// The path that was mounted by the last successful search, or empty.
    const std::string& mountedPath() const { return mMounted; }

    /// The file on disk whose change changes the sheet `name`: the sheet's
    /// own file in a folder, the archive that holds it otherwise. Empty when
    /// nothing is mounted.
    std::string diskPathOf(const std::string& name) const;

    /// Remembers `name` as the open sheet and points the list's selection at
    /// it (its position in the filtered list, or -1 while it is filtered out
    /// or gone).
    void followSheet(const std::string& name);

    /// Points the selection at the open sheet again, after the list changed.
    void followSheet() { followSheet(mFollowed); }

    /// Reads the sheet `name` of the mounted folder. A name that is missing,
    /// a pipe or a device is not opened; a file whose image header promises
    /// more than a texture holds, or whose size does not match its header, is
    /// opened but refused before it is read whole.
    Sheet read(const std::string& name) const;

    /// The sheet names of the mounted folder, in byte order.
    const std::vector<std::string>& files() const { return mFiles; }

    /// The names of the mounted folder that end in ".json", in byte order.
    const std::vector<std::string>& jsonFiles() const { return mJsonFiles; }

    /// The whole content of the file `name` of the mounted folder, or nothing
    /// when it cannot be opened or holds more than `limit` bytes.
    std::optional<std::string> readText(const std::string& name, std::size_t limit) const;

    /// The names that pass the filter, in list order. Kept while neither the
    /// names nor the filter text change: rebuilding it every step costs with
    /// thousands of names.
    const std::vector<std::string>& filteredFiles();

    /// The folder field (scFolderFieldSize bytes, NUL-terminated).
    char* folderField() { return mFolderField; }

    /// The folder field's text.
    std::string folderText() const;

    /// The file filter the panel edits.
    TextFilter& filter() { return mFilter; }

    /// The list's selected entry: an index into filteredFiles(), possibly
    /// outside it (as stored, or after the list changed).
    int& selectedFile() { return mSelectedFile; }

private:
    bool list();

    char mFolderField[scFolderFieldSize];
    std::string mMounted;
    std::string mRoot;
    std::string mMountProblem;
    std::string mFollowed;
    std::vector<std::string> mFiles;
    std::vector<std::string> mJsonFiles;
    TextFilter mFilter;
    int mSelectedFile;
    std::uint64_t mMaxTextureSide;
    std::vector<std::string> mFilteredFiles;
    std::string mFilteredBy;
    bool mFilteredValid;
};

} // namespace quelvo
