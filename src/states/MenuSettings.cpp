/*
 * Moves the animator's settings between the stored AnimatorSettings and the live parts. At the
 * start backgroundOf gives the canvas its colour while it is built, and applySettings runs once
 * the animation exists. At the end captureSettings reads the parts back into a fresh settings
 * object, which the menu state's destructor writes to the config. A setting that should outlast a
 * run therefore needs both a reader at the start and a line in captureSettings.
 */
#include "states/MenuSettings.hpp"

#include "animator/edit/OpenRoutes.hpp"
#include "animator/edit/SheetSession.hpp"
#include "animator/files/SheetBrowser.hpp"
#include "animator/model/Animation.hpp"
#include "animator/panel/ExportPanel.hpp"
#include "animator/view/Canvas.hpp"

namespace quelvo
{

sf::Color backgroundOf(const AnimatorSettings& settings)
{
    // Without the mask a number beyond a byte would depend on the cast alone; with it 300 becomes
    // 44.
    return sf::Color(static_cast<sf::Uint8>(settings.backgroundRed & 0xFF),
                     static_cast<sf::Uint8>(settings.backgroundGreen & 0xFF),
                     static_cast<sf::Uint8>(settings.backgroundBlue & 0xFF));
}

void applySettings(const AnimatorSettings& settings, Animation& animation)
{
    animation.setPlaybackSpeed(settings.playbackSpeed);
    animation.setPosesByStyle(settings.posesByStyle);
}

AnimatorSettings captureSettings(const Animation& animation, const Canvas& canvas,
                                 SheetBrowser& browser, const SheetSession& session,
                                 const ExportPanel& exportPanel, const OpenRoutes& routes)
{
    // A field not assigned below keeps the value a new AnimatorSettings has, not the one read at
    // the start.
    AnimatorSettings settings;
    settings.filePath = browser.folderText();
    const sf::Color background = canvas.getBackground();
    settings.backgroundRed = background.r;
    settings.backgroundGreen = background.g;
    settings.backgroundBlue = background.b;
    settings.selectedStyle = animation.selectedStyle();
    settings.selectedPose = animation.selectedPose();
    settings.selectedFile = browser.selectedFile();
    settings.frameSpeed = animation.frameSpeed();
    settings.zoomLevel = canvas.getZoomLevel();
    settings.filterText = browser.filter().getText();
    settings.selectedFileName = session.fileName();
    settings.selectedStyleName = animation.styleName();
    settings.selectedPoseName = animation.poseName();
    settings.view = canvas.getOptions();
    settings.playbackSpeed = animation.playbackSpeed();
    settings.posesByStyle = animation.posesByStyle();
    settings.exportScale = exportPanel.scale();
    settings.recentFolders = routes.recent().paths();
    return settings;
}

} // namespace quelvo
