#include "animator/edit/StartupOpen.hpp"

#include "animator/edit/OpenRoutes.hpp"
#include "animator/edit/SheetSession.hpp"
#include "animator/files/SheetBrowser.hpp"
#include "animator/files/SheetLaunch.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/AnimatorSettings.hpp"
#include "animator/model/TextFilter.hpp"

#include <string>

namespace quelvo
{

void openAtStart(const AnimatorSettings& settings, const std::optional<LaunchRequest>& launch,
                 SheetBrowser& browser, SheetSession& session, OpenRoutes& routes,
                 Animation& animation)
{
    // The launch's folder is compared with the stored one before the field
    // changes.
    const bool storedFolder = sheetLaunch::startsOnStoredFolder(settings.filePath, launch);
    if (launch)
        copyTruncated(launch->folder, browser.folderField(), SheetBrowser::scFolderFieldSize);
    // Another folder's list has nothing selected until a sheet opens in it.
    if (!storedFolder)
        browser.selectedFile() = -1;

    const bool found = browser.search();
    session.searched(found);
    routes.startedOn(launch.has_value());
    // After the search: the stored style may be one a sheet's description
    // brings.
    animation.restoreSelection(settings.selectedStyle, settings.selectedPose,
                               settings.selectedStyleName, settings.selectedPoseName);
    if (!found)
        return;
    const std::string name = sheetLaunch::sheetToOpen(
        browser.files(), browser.filteredFiles(), launch ? launch->file : "",
        storedFolder ? std::optional<sheetLaunch::StoredSheet>(
                           {settings.selectedFileName, settings.selectedFile})
                     : std::nullopt);
    if (!name.empty() && session.open(name))
        session.finishLoading();
    if (!name.empty() && name == settings.selectedFileName)
        browser.followSheet(name);
}

} // namespace quelvo
