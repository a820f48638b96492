#include "animator/edit/SheetSession.hpp"

#include "animator/edit/EditSession.hpp"
#include "animator/files/LayoutFile.hpp"
#include "animator/files/SheetBrowser.hpp"
#include "animator/files/SheetDescriptions.hpp"
#include "animator/import/SheetImport.hpp"
#include "animator/model/Animation.hpp"
#include "animator/view/SheetUpload.hpp"
#include "framework/Utility.hpp"
#include "framework/Warning.hpp"

#include <SFML/System/Err.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace quelvo
{

namespace
{

// How often the disk is looked at: a few stat calls each time, nothing more
// while nothing changes.
const sf::Time scLookInterval = sf::milliseconds(100);

} // namespace

SheetSession::SheetSession(SheetBrowser& browser, SheetUpload& upload, Animation& animation,
                           std::string layoutsPath)
    : mBrowser(browser), mUpload(upload), mAnimation(animation),
      mLayoutsPath(std::move(layoutsPath)), mDecoder(), mDecodingReload(false), mUploading(),
      mUploadingReload(false), mSheetImage(std::make_unique<sf::Image>()), mSheetMounted(false),
      mFileName(), mSheetFolder(), mStatus(), mNow(), mNextLook(), mSheetWatch(), mFolderWatch(),
      mLayoutsWatch(stampOf(mLayoutsPath)), mDescriptionWatch()
{
}

bool SheetSession::open(const std::string& name)
{
    SheetBrowser::Sheet sheet = mBrowser.read(name);
    // A pick supersedes whatever was still on its way, also one that fails:
    // nothing picked before it may arrive after it.
    mUploading = {};
    if (!sheet.opened || !sheet.refusal.empty())
    {
        mDecoder.cancel();
        mDecodingReload = false;
        mStatus.loading.clear();
    }
    if (!sheet.opened)
        return false;
    mBrowser.followSheet(name);
    if (!sheet.refusal.empty())
    {
        // Refused before reading: the previous image stays, as one that does
        // not decode does.
        warn(name + " " + sheet.refusal);
        mStatus.loading.clear();
        show(name);
        return true;
    }
    mDecodingReload = false;
    mStatus.loading = name;
    mDecoder.start(name, std::move(sheet.bytes));
    return true;
}

void SheetSession::finishLoading()
{
    if (std::optional<SheetDecoder::Result> result = mDecoder.wait())
        decoded(std::move(*result));
    upload(true);
}

void SheetSession::update(sf::Time dt)
{
    mNow += dt;
    if (std::optional<SheetDecoder::Result> result = mDecoder.take())
        decoded(std::move(*result));
    upload(false);
    if (mNow >= mNextLook)
    {
        mNextLook = mNow + scLookInterval;
        watch();
    }
}

void SheetSession::searched(bool found)
{
    mFolderWatch.reset(stampOf(mBrowser.mountedPath()));
    const std::vector<std::string>& files = mBrowser.files();
    mSheetMounted = found && std::find(files.begin(), files.end(), mFileName) != files.end();
    mSheetWatch.reset(stampOf(mBrowser.diskPathOf(mFileName)));
    importDescriptions();
}

void SheetSession::importDescriptions()
{
    mAnimation.setImportedStyles(quelvo::importDescriptions(mBrowser));
    mDescriptionWatch.reset(stampOf(descriptionPath()));
}

std::string SheetSession::descriptionPath() const
{
    const std::string name = sheetImport::descriptionNameOf(mFileName);
    return mSheetMounted && !name.empty() ? mBrowser.diskPathOf(name) : std::string();
}

void SheetSession::decoded(SheetDecoder::Result result)
{
    // The decoding thread kept the image library's words for this one.
    for (const std::string& message : result.messages)
        sf::err() << message << std::endl;
    const bool reload = mDecodingReload;
    mDecodingReload = false;
    if (reload && result.name != mFileName)
        return;
    if (result.image && result.image->getSize().x > 0 && result.image->getSize().y > 0)
    {
        mUpload.begin(result.image->getSize());
        mUploading = std::move(result);
        mUploadingReload = reload;
        return;
    }
    failed(result.name, reload);
}

void SheetSession::failed(const std::string& name, bool reload)
{
    mStatus.loading.clear();
    if (!reload)
    {
        warn(name + " does not decode");
        show(name);
    }
    else if (mSheetWatch.failed(mNow))
    {
        mStatus.sheet = mFileName + " on disk does not decode; showing the last good image";
    }
}

bool SheetSession::upload(bool whole)
{
    if (!mUploading.image)
        return false;
    // About two megabytes a step, two tiles made and filled: what the
    // graphics driver takes well within a frame, even a software one on a
    // machine where touching fresh memory is slow.
    constexpr std::size_t scPixelsPerStep = std::size_t(1) << 19;
    const SheetTexture::Upload progress =
        mUpload.upload(*mUploading.image, whole ? static_cast<std::size_t>(-1) : scPixelsPerStep);
    if (progress == SheetTexture::Upload::Working)
        return false;

    const std::string name = mUploading.name;
    const bool reload = mUploadingReload;
    if (progress == SheetTexture::Upload::Failed)
    {
        mUploading = {};
        failed(name, reload);
        return false;
    }
    mSheetImage = std::move(mUploading.image);
    ++mSheetRevision;
    mUploading = {};
    mUpload.show();
    mStatus.loading.clear();
    if (reload)
    {
        // A new version of the open sheet: everything else stays as it was.
        mSheetWatch.loaded();
        mStatus.sheet.clear();
        return true;
    }
    show(name);
    return true;
}

void SheetSession::show(const std::string& name)
{
    mFileName = name;
    mSheetFolder = mBrowser.mountedPath();
    mAnimation.sheetOpened(name);
    mAnimation.restart();
    mStatus.sheet.clear();
    mSheetMounted = true;
    mSheetWatch.reset(stampOf(mBrowser.diskPathOf(mFileName)));
    mDescriptionWatch.reset(stampOf(descriptionPath()));
}

std::size_t SheetSession::stepsUntilLook(sf::Time dt) const
{
    const sf::Int64 step = std::max<sf::Int64>(1, dt.asMicroseconds());
    const sf::Int64 left = (mNextLook - mNow).asMicroseconds();
    return static_cast<std::size_t>(std::max<sf::Int64>(1, (left + step - 1) / step));
}

void SheetSession::watch()
{
    const Status before = mStatus;
    bool acted = false;
    if (mLayoutsWatch.poll(stampOf(mLayoutsPath), mNow))
    {
        reloadLayouts();
        acted = true;
    }
    if (!mBrowser.mountedPath().empty() && mFolderWatch.poll(stampOf(mBrowser.mountedPath()), mNow))
    {
        reloadFolder();
        acted = true;
    }
    if (mSheetMounted && !mDecoder.isBusy() &&
        mSheetWatch.poll(stampOf(mBrowser.diskPathOf(mFileName)), mNow))
    {
        reloadSheet();
        acted = true;
    }
    if (const std::string path = descriptionPath();
        !path.empty() && mDescriptionWatch.poll(stampOf(path), mNow))
    {
        importDescriptions();
        acted = true;
    }
    if (acted || before.loading != mStatus.loading || before.sheet != mStatus.sheet ||
        before.layouts != mStatus.layouts)
        ++mChanges;
}

void SheetSession::reloadSheet()
{
    SheetBrowser::Sheet sheet = mBrowser.read(mFileName);
    if (!sheet.opened)
    {
        // Gone for now (a save that deletes first, or for good): the image
        // stays on screen.
        mSheetWatch.loaded();
        mStatus.sheet = mFileName + " is missing; showing the last image";
        return;
    }
    if (!sheet.refusal.empty())
    {
        if (mSheetWatch.failed(mNow))
            mStatus.sheet = mFileName + " " + sheet.refusal;
        return;
    }
    mDecodingReload = true;
    mDecoder.start(mFileName, std::move(sheet.bytes));
}

void SheetSession::reloadFolder()
{
    mBrowser.rescan();
    mFolderWatch.loaded();
    if (mSheetMounted)
        mBrowser.followSheet(mFileName);
    // An archive holds the sheet too: its change is the sheet's change.
    if (mBrowser.diskPathOf(mFileName) == mBrowser.mountedPath())
        mSheetWatch.reset({});
    importDescriptions();
}

void SheetSession::reloadLayouts()
{
    try
    {
        nlohmann::json layouts = readLayoutFile(mLayoutsPath);
        if (mEdits)
        {
            // With unsaved edits the editor asks first; they play meanwhile.
            mEdits->diskChanged(std::move(layouts));
        }
        else
        {
            mAnimation.setLayouts(std::move(layouts));
        }
        mLayoutsWatch.loaded();
        mStatus.layouts.clear();
    }
    catch (const std::exception& error)
    {
        // The layouts in use stay; a save in progress gets another look.
        mLayoutsWatch.failed(mNow);
        mStatus.layouts = layoutFileProblem(mLayoutsPath, error);
    }
}

} // namespace quelvo
