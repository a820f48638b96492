/*
 * Turns a path that was chosen, dropped or taken from the recent list into a mounted folder and an
 * open sheet. These routes meet in openPath(), which has the path inspected, mounts its folder
 * through the browser, tells the session and opens the sheet. Choosers run alongside:
 * requestChooser() starts one and returns, and update() must keep being called to poll it and pass
 * on its answer. update() also compares the mounted path with mSeenMount, so a folder mounted by
 * other means reaches the recent list too.
 */
#include "animator/edit/OpenRoutes.hpp"

#include "animator/edit/SheetSession.hpp"
#include "animator/files/DesktopPortal.hpp"
#include "animator/files/FileChooser.hpp"
#include "animator/files/SheetBrowser.hpp"
#include "animator/files/SheetFiles.hpp"
#include "animator/files/SheetLaunch.hpp"
#include "animator/model/TextFilter.hpp"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace quelvo
{

namespace fs = std::filesystem;

namespace
{

// One line under the button row; the field above it has the keyboard.
const char* const scNoChooser = "No file chooser: type the path above.";

std::optional<std::string> environmentValue(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool isProgram(const std::string& path)
{
    std::error_code error;
    // Folders usually carry the execute permission as well, so access() alone would accept them.
    return fs::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

// The folder the chooser starts in: the mounted folder, or the archive's.
std::string startFolderOf(const std::string& mounted)
{
    if (mounted.empty())
        return "";
    std::error_code error;
    const fs::path path = fs::absolute(mounted, error);
    if (error)
        return "";
    // A mounted archive is a file, so the chooser starts in the folder that holds it.
    return fs::is_directory(path, error) ? path.string() : path.parent_path().string();
}

bool isSocket(const std::string& path)
{
    std::error_code error;
    return fs::is_socket(path, error);
}

} // namespace

OpenRoutes::OpenRoutes(SheetBrowser& browser, SheetSession& session,
                       const std::vector<std::string>& recent, unsigned long window)
    : mBrowser(browser), mSession(session), mRecent(recent), mWindow(window)
{
}

bool OpenRoutes::openPath(const std::string& path)
{
    const sheetLaunch::Outcome outcome = sheetLaunch::inspect(path);
    if (!outcome.request)
    {
        // Returns before the browser is touched, so a refused path leaves the open folder and
        // sheet as they are.
        mNote = path + " " + outcome.refusal;
        return false;
    }
    mNote.clear();
    const LaunchRequest& request = *outcome.request;
    copyTruncated(request.folder, mBrowser.folderField(), SheetBrowser::scFolderFieldSize);
    // Another folder's list has nothing selected until a sheet opens in it.
    mBrowser.selectedFile() = -1;
    const bool found = mBrowser.search();
    // The session hears of a failed search too, as it then stops following the open sheet on disk.
    mSession.searched(found);
    if (!found)
        return false;
    const std::string name = sheetLaunch::sheetToOpen(mBrowser.files(), mBrowser.filteredFiles(),
                                                      request.file, std::nullopt);
    // A folder without a sheet to open still counts as opened, since it is mounted by now.
    if (name.empty())
        return true;
    if (!mSession.open(name))
    {
        mNote = path + " could not be opened";
        return false;
    }
    mBrowser.followSheet(name);
    return true;
}

bool OpenRoutes::openDropped(const std::vector<std::string>& paths)
{
    if (paths.empty())
    {
        mNote = "Only files and folders of this computer can be dropped here.";
        return false;
    }
    for (const std::string& path : paths)
    {
        // Judged by file name alone; a folder dragged ahead of a sheet image is passed over for
        // the image.
        if (!sheetFiles::sheetNames({fs::path(path).filename().string()}).empty())
            return openPath(path);
    }
    return openPath(paths.front());
}

void OpenRoutes::requestChooser()
{
    if (mChooser || mPortal)
        return;
    mNote.clear();
    // A session bus does not prove that a portal answers on it. That shows later in
    // updatePortal(), which then falls back to a chooser program.
    if (const std::optional<std::string> bus =
            desktopPortal::sessionBusAddress(environmentValue, isSocket))
    {
        mPortal =
            std::make_unique<PortalChooser>(*bus, startFolderOf(mBrowser.mountedPath()), mWindow);
        return;
    }
    startProgramChooser();
}

void OpenRoutes::startProgramChooser()
{
    fileChooser::Request request;
    request.startFolder = startFolderOf(mBrowser.mountedPath());
    request.window = mWindow;
    const fileChooser::Command command = fileChooser::choose(environmentValue, isProgram, request);
    if (command.kind != fileChooser::Kind::None)
    {
        auto chooser = std::make_unique<ChildOutput>(command.arguments);
        // A program that did not start is treated like having none: the note and the focus request
        // below take over.
        if (chooser->isRunning())
        {
            mNote.clear();
            mChooserKind = static_cast<int>(command.kind);
            mChooser = std::move(chooser);
            return;
        }
    }
    mNote = scNoChooser;
    mFocusWanted = true;
}

void OpenRoutes::updatePortal()
{
    mPortal->update();
    switch (mPortal->status())
    {
    case PortalChooser::Status::Asking:
    case PortalChooser::Status::Shown:
        return;
    case PortalChooser::Status::Chosen:
    {
        // Copied out because the portal is destroyed before the path is opened; by then
        // chooserShown() no longer counts it.
        const std::string chosen = mPortal->chosen();
        mPortal.reset();
        openPath(chosen);
        return;
    }
    case PortalChooser::Status::Cancelled:
        mPortal.reset();
        return;
    case PortalChooser::Status::Failed:
        mNote = mPortal->problem();
        mPortal.reset();
        return;
    case PortalChooser::Status::Unavailable:
        mPortal.reset();
        startProgramChooser();
        return;
    }
}

void OpenRoutes::startedOn(bool record)
{
    // When recording, mSeenMount stays as it was, so the next update() sees the mount as new and
    // adds it.
    if (!record)
        mSeenMount = mBrowser.mountedPath();
}

void OpenRoutes::update()
{
    // Answers are handled before the mount is compared below, so a folder opened by one is
    // recorded in the same step.
    if (mPortal)
        updatePortal();
    if (mChooser)
    {
        if (const std::optional<ChildOutput::Result> result = mChooser->poll())
        {
            mChooser.reset();
            const std::optional<std::string> chosen = fileChooser::parseAnswer(
                static_cast<fileChooser::Kind>(mChooserKind), result->output, result->status);
            if (chosen)
                openPath(*chosen);
        }
    }
    const std::string& mounted = mBrowser.mountedPath();
    if (mounted != mSeenMount)
    {
        // Set before the path is resolved, so a mount that cannot be resolved is not tried again
        // each step.
        mSeenMount = mounted;
        std::error_code error;
        // The list gets the path without links or dots, so one folder reached by two spellings is
        // added under one name.
        const fs::path canonical = fs::canonical(mounted, error);
        if (!mounted.empty() && !error)
            mRecent.add(canonical.string());
    }
}

void OpenRoutes::openRecent(std::size_t index)
{
    if (index >= mRecent.paths().size())
        return;
    // A copy, since remove() changes the list this entry comes from and the note still needs the
    // path.
    const std::string path = mRecent.paths()[index];
    std::error_code error;
    if (!fs::exists(path, error))
    {
        mRecent.remove(path);
        mNote = path + " no longer exists; removed from Recent.";
        return;
    }
    openPath(path);
}

bool OpenRoutes::takeFocusRequest()
{
    // Reading the request clears it, so the field is given the keyboard once and not on each later
    // call.
    const bool wanted = mFocusWanted;
    mFocusWanted = false;
    return wanted;
}

} // namespace quelvo
