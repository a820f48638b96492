#pragma once

#include "animator/files/FileWatch.hpp"
#include "animator/files/SheetDecoder.hpp"

#include <SFML/System/Time.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quelvo
{

class Animation;
class EditSession;
class SheetBrowser;
class SheetUpload;

/// What is open and keeping it current: opens sheets (reading on this thread,
/// decoding on another, uploading here), and follows the disk: a changed
/// sheet replaces the shown one in place, a changed folder or archive is
/// listed again with the open sheet still selected, a changed layout file is
/// read again with the style and pose kept by name, and the sheets' own
/// descriptions (SheetDescriptions) are read with the folder and again when
/// the open sheet's changes.
class SheetSession
{
public:
    /// Lines the panel shows about the session; empty when there is nothing
    /// to say.
    struct Status
    {
        std::string loading; ///< the sheet being decoded
        std::string sheet;   ///< why the open sheet is not what is on disk
        std::string layouts; ///< why the layout file was not taken
    };

    /// A session over the given parts, which must outlive it, reading the
    /// layouts from `layoutsPath` when it changes; its state now is loaded.
    /// Decoded sheets go to `upload`, which shows them.
    SheetSession(SheetBrowser& browser, SheetUpload& upload, Animation& animation,
                 std::string layoutsPath);

    /// Opens the sheet `name` of the mounted folder as a pick in the list
    /// does: false when it cannot be opened at all. A file refused before
    /// reading keeps the previous image; otherwise the image is decoded off
    /// this thread and shown by a later update(), restarting the animation.
    /// Every pick, refused or failed ones too, supersedes whatever earlier
    /// pick is still being decoded or uploaded: the last pick is what shows.
    bool open(const std::string& name);

    /// Waits for a sheet being decoded and shows it.
    void finishLoading();

    /// Shows a decoded sheet, and, a few times a second, looks at the disk.
    void update(sf::Time dt);

    /// The folder field was searched (`found`: it could be mounted). The
    /// list's selection keeps its position; the open sheet is followed on
    /// disk only while it belongs to the mounted folder.
    void searched(bool found);

    /// Routes the layout file's reloads through `edits` (which must outlive
    /// the session): the animation plays the document's edited layouts, and
    /// a reload during unsaved edits waits for the editor's choice.
    void setEditSession(EditSession* edits) { mEdits = edits; }

    /// The open sheet's name; empty before one has been opened.
    const std::string& fileName() const { return mFileName; }

    /// The folder or archive the open sheet was opened from, as it was
    /// mounted; empty before one has been opened.
    const std::string& sheetFolder() const { return mSheetFolder; }

    const Status& status() const { return mStatus; }

    /// True while a sheet is being decoded or uploaded.
    bool isBusy() const { return mDecoder.isBusy() || mUploading.image != nullptr; }

    /// A count that grows whenever a look at the disk changed something
    /// (a reload, a status line): what was shown of the session is old then.
    std::uint64_t changes() const { return mChanges; }

    /// The number of update steps of `dt` up to and including the one that
    /// next looks at the disk (at least 1).
    std::size_t stepsUntilLook(sf::Time dt) const;

    /// The pixels of the sheet the canvas shows, as decoded (empty before
    /// the first): what an export is made of, without the graphics card.
    const sf::Image& sheetImage() const { return *mSheetImage; }

    /// A count that grows whenever sheetImage() is another picture (a sheet
    /// opened, or the open one reloaded), also one at the same address.
    std::uint64_t sheetRevision() const { return mSheetRevision; }

private:
    void decoded(SheetDecoder::Result result);
    bool upload(bool whole);
    void failed(const std::string& name, bool reload);
    void show(const std::string& name);
    void watch();
    void reloadSheet();
    void reloadFolder();
    void reloadLayouts();
    void importDescriptions();
    std::string descriptionPath() const;

    SheetBrowser& mBrowser;
    SheetUpload& mUpload;
    Animation& mAnimation;
    EditSession* mEdits = nullptr;
    std::string mLayoutsPath;
    SheetDecoder mDecoder;
    // The decode waiting is a reload of the open sheet, not a new pick.
    bool mDecodingReload;
    // A decoded sheet goes to the graphics card a few tiles per update, so no
    // frame waits for all of it.
    SheetDecoder::Result mUploading;
    bool mUploadingReload;
    // Never null. Through a pointer: the graphics library's image has no
    // move, and copying a big sheet's pixels takes longer than a frame.
    std::unique_ptr<sf::Image> mSheetImage;
    // The open sheet belongs to the mounted folder, where it is watched.
    bool mSheetMounted;
    std::string mFileName;
    std::string mSheetFolder;
    Status mStatus;
    std::uint64_t mChanges = 0;
    std::uint64_t mSheetRevision = 0;
    sf::Time mNow;
    sf::Time mNextLook;
    FileWatch mSheetWatch;
    FileWatch mFolderWatch;
    FileWatch mLayoutsWatch;
    FileWatch mDescriptionWatch;
};

} // namespace quelvo
