#include "states/MenuState.hpp"

#include "animator/AnimatorSettings.hpp"
#include "animator/SheetLaunch.hpp"
#include "framework/Context.hpp"
#include "framework/ImGuiSfml.hpp"
#include "framework/StateStack.hpp"
#include "framework/Utility.hpp"
#include "framework/Warning.hpp"

#include <SFML/Window/Event.hpp>

#include <filesystem>
#include <system_error>
#include <utility>

namespace quelvo
{

namespace
{

const bool scRegistered = []
{
    StateStack::registerState<MenuState>("MenuState");
    return true;
}();

sf::Color backgroundOf(const AnimatorSettings& settings)
{
    // A stored component beyond a byte keeps its low 8 bits.
    return sf::Color(static_cast<sf::Uint8>(settings.backgroundRed & 0xFF),
                     static_cast<sf::Uint8>(settings.backgroundGreen & 0xFF),
                     static_cast<sf::Uint8>(settings.backgroundBlue & 0xFF));
}

} // namespace

MenuState::MenuState(StateStack& stack, Context& context)
    : MenuState(stack, context, AnimatorSettings::read(context.config))
{
}

MenuState::MenuState(StateStack& stack, Context& context, const AnimatorSettings& settings)
    : State(stack, context), mCanvas(settings.zoomLevel, backgroundOf(settings)),
      mBrowser(settings.filePath, settings.filterText, settings.selectedFile),
      mAnimation(readJson("data/layouts.json"), settings.frameSpeed),
      mPanel(mAnimation, mCanvas, mBrowser,
             [this](const std::string& name) { return openSheet(name); }),
      mFileName(), mTitle()
{
    mAnimation.restoreSelection(settings.selectedStyle, settings.selectedPose);

    // The command line's request is for the first screen only.
    if (const std::optional<LaunchRequest> launch = std::exchange(context.launch, std::nullopt))
    {
        openLaunched(*launch, settings);
        return;
    }

    const int selected = settings.selectedFile;
    if (buildFileList() && selected >= 0)
    {
        const std::vector<std::string>& files = mBrowser.filteredFiles();
        if (static_cast<std::size_t>(selected) < files.size())
        {
            mFileName = files[static_cast<std::size_t>(selected)];
            openFile();
        }
    }
}

MenuState::~MenuState()
{
    AnimatorSettings settings;
    settings.filePath = mBrowser.folderText();
    const sf::Color background = mCanvas.getBackground();
    settings.backgroundRed = background.r;
    settings.backgroundGreen = background.g;
    settings.backgroundBlue = background.b;
    settings.selectedStyle = mAnimation.selectedStyle();
    settings.selectedPose = mAnimation.selectedPose();
    settings.selectedFile = mBrowser.selectedFile();
    settings.frameSpeed = mAnimation.frameSpeed();
    settings.zoomLevel = mCanvas.getZoomLevel();
    settings.filterText = mBrowser.filter().getText();
    settings.write(getContext().config);
}

bool MenuState::handleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        requestStackClear();
    else if (event.type == sf::Event::MouseWheelScrolled &&
             Canvas::contains(event.mouseWheelScroll.x, event.mouseWheelScroll.y))
        mCanvas.zoomByWheel(event.mouseWheelScroll.delta);
    return false;
}

bool MenuState::update(const sf::Time& dt)
{
    mPanel.update();
    updateAnim(dt);
    updateAnimFrame(false);

    // Setting the title costs a round of window-system calls; only a change
    // is worth one.
    const std::string title = mFileName.empty() ? "Murvane" : "Murvane - " + mFileName;
    if (title != mTitle)
    {
        getContext().window.setTitle(sf::String(title));
        mTitle = title;
    }
    return false;
}

void MenuState::draw()
{
    sf::RenderWindow& window = getContext().window;
    window.draw(mCanvas);
    imguiSfml::render(window);
}

void MenuState::updateAnim(const sf::Time& dt)
{
    // Nothing plays before a sheet has been opened.
    if (!mFileName.empty())
        mAnimation.update(dt);
}

void MenuState::updateAnimFrame(bool reset)
{
    if (reset)
        mAnimation.restart();
    mCanvas.showCell(mFileName.empty() ? sf::IntRect()
                                       : mAnimation.currentCell(mCanvas.getSheetSize()));
}

bool MenuState::buildFileList()
{
    return mBrowser.search();
}

void MenuState::openLaunched(const LaunchRequest& launch, const AnimatorSettings& settings)
{
    // Compared before the field changes, from the run-time tree, where a
    // stored relative folder starts.
    std::error_code error;
    std::optional<int> stored;
    if (launch.file.empty() && std::filesystem::equivalent(settings.filePath, launch.folder, error))
        stored = settings.selectedFile;

    copyTruncated(launch.folder, mBrowser.folderField(), SheetBrowser::scFolderFieldSize);
    if (!buildFileList())
        return;
    const sheetLaunch::Pick pick = sheetLaunch::pick(mBrowser.filteredFiles(), launch.file, stored);
    mBrowser.selectedFile() = pick.selected;
    if (!pick.open.empty())
        openSheet(pick.open);
}

bool MenuState::openSheet(const std::string& name)
{
    mFileName = name;
    return openFile();
}

bool MenuState::openFile()
{
    SheetBrowser::Sheet sheet = mBrowser.read(mFileName);
    if (!sheet.opened)
        return false;
    // A file that does not decode leaves the sheet as it was.
    if (sheet.refusal.empty())
        mCanvas.loadSheet(sheet.bytes.data(), sheet.bytes.size());
    else
        warn("MenuState - " + mFileName + " " + sheet.refusal);
    updateAnimFrame(true);
    return true;
}

} // namespace quelvo
