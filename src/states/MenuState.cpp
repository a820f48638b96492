#include "states/MenuState.hpp"

#include "animator/files/SheetLaunch.hpp"
#include "animator/model/AnimatorSettings.hpp"
#include "framework/Context.hpp"
#include "framework/ImGuiSfml.hpp"
#include "framework/StateStack.hpp"
#include "framework/Utility.hpp"

#include <SFML/Window/Event.hpp>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace quelvo
{

namespace
{

const char* const scLayoutsPath = "data/layouts.json";

const bool scRegistered = []
{
    StateStack::registerState<MenuState>("MenuState");
    return true;
}();

// Whether the UI takes the keyboard (a text field is being edited) or the
// mouse (a popup or a widget is under it); without a UI nothing is taken.
bool uiWantsKeyboard()
{
    if (ImGui::GetCurrentContext() == nullptr)
        return false;
    const ImGuiIO& io = ImGui::GetIO();
    return io.WantCaptureKeyboard || io.WantTextInput;
}

bool uiWantsMouse()
{
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantCaptureMouse;
}

// The layouts at start. One that is not JSON ends the run, with a report
// that names the file.
nlohmann::json readLayouts()
{
    nlohmann::json layouts;
    try
    {
        layouts = readJson(scLayoutsPath);
    }
    catch (const nlohmann::json::exception& error)
    {
        throw std::runtime_error(std::string(scLayoutsPath) + ": " + error.what());
    }
    if (!layouts.is_object())
        throw std::runtime_error(std::string(scLayoutsPath) + ": must be an object, is " +
                                 layouts.type_name());
    return layouts;
}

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
    : State(stack, context), mCanvas(settings.zoomLevel, backgroundOf(settings), settings.view),
      mBrowser(settings.filePath, settings.filterText, settings.selectedFile),
      mAnimation(readLayouts(), settings.frameSpeed),
      mSession(mBrowser, mCanvas, mAnimation, scLayoutsPath), mLook(mAnimation, mCanvas),
      mPanel(mAnimation, mCanvas, mBrowser, mSession, mLook), mTitle(), mOverview(),
      mDocument(mAnimation.getLayouts()),
      mEditor(mDocument, mAnimation, mCanvas, mSession, scLayoutsPath)
{
    mSession.setLayoutDocument(&mDocument);
    mPanel.attachLayoutTools(mOverview, mEditor);
    mAnimation.setPlaybackSpeed(settings.playbackSpeed);
    mAnimation.setPosesByStyle(settings.posesByStyle);

    // The command line's request is for the first screen only. Its folder is
    // compared with the stored one before the field changes, from the run-time
    // tree, where a stored relative folder starts.
    const std::optional<LaunchRequest> launch = std::exchange(context.launch, std::nullopt);
    std::error_code error;
    const bool storedFolder =
        !launch || std::filesystem::equivalent(settings.filePath, launch->folder, error);
    if (launch)
        copyTruncated(launch->folder, mBrowser.folderField(), SheetBrowser::scFolderFieldSize);
    // Another folder's list has nothing selected until a sheet opens in it.
    if (!storedFolder)
        mBrowser.selectedFile() = -1;

    const bool found = buildFileList();
    mSession.searched(found);
    // After the search: the stored style may be one a sheet's description
    // brings.
    mAnimation.restoreSelection(settings.selectedStyle, settings.selectedPose,
                                settings.selectedStyleName, settings.selectedPoseName);
    if (!found)
        return;
    const std::string name = sheetLaunch::sheetToOpen(
        mBrowser.files(), mBrowser.filteredFiles(), launch ? launch->file : "",
        storedFolder ? std::optional<sheetLaunch::StoredSheet>(
                           {settings.selectedFileName, settings.selectedFile})
                     : std::nullopt);
    if (!name.empty() && mSession.open(name))
        mSession.finishLoading();
    if (!name.empty() && name == settings.selectedFileName)
        mBrowser.followSheet(name);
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
    settings.selectedFileName = mSession.fileName();
    settings.selectedStyleName = mAnimation.styleName();
    settings.selectedPoseName = mAnimation.poseName();
    settings.view = mCanvas.getOptions();
    settings.playbackSpeed = mAnimation.playbackSpeed();
    settings.posesByStyle = mAnimation.posesByStyle();
    settings.write(getContext().config);
}

bool MenuState::handleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
    {
        // Unsaved layout edits are asked about first.
        if (mEditor.mayClose())
            requestStackClear();
    }
    else if (handleOverviewEvent(event))
        return false;
    else if (event.type == sf::Event::MouseWheelScrolled &&
             Canvas::contains(event.mouseWheelScroll.x, event.mouseWheelScroll.y))
        mCanvas.zoomByWheel(event.mouseWheelScroll.delta);
    else if (event.type == sf::Event::KeyPressed && !uiWantsKeyboard())
        mLook.apply(
            commandForKey(event.key.code, event.key.control, event.key.alt, event.key.system));
    else if (event.type == sf::Event::MouseButtonPressed &&
             event.mouseButton.button == sf::Mouse::Left && !uiWantsMouse())
        mLook.clickCanvas(event.mouseButton.x, event.mouseButton.y);
    return false;
}

bool MenuState::handleOverviewEvent(const sf::Event& event)
{
    // Tools drive the animator without a UI at times.
    const bool ui = ImGui::GetCurrentContext() != nullptr;
    const bool uiKeyboard = ui && ImGui::GetIO().WantCaptureKeyboard;
    const bool uiMouse = ui && ImGui::GetIO().WantCaptureMouse;
    if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::S &&
        !event.key.control && !event.key.alt && !event.key.system && !uiKeyboard)
    {
        mOverview.setShown(!mOverview.isShown());
        return true;
    }
    if (!mOverview.isShown())
        return false;
    switch (event.type)
    {
    case sf::Event::MouseWheelScrolled:
        if (!Canvas::contains(event.mouseWheelScroll.x, event.mouseWheelScroll.y))
            return false;
        mOverview.zoomByWheel(event.mouseWheelScroll.delta);
        return true;
    case sf::Event::MouseButtonPressed:
        if (event.mouseButton.button != sf::Mouse::Left || uiMouse ||
            !Canvas::contains(event.mouseButton.x, event.mouseButton.y))
            return false;
        mPressed = true;
        mDragged = false;
        mPressedAt = mDraggedTo = {event.mouseButton.x, event.mouseButton.y};
        return true;
    case sf::Event::MouseMoved:
    {
        if (!mPressed)
            return false;
        const sf::Vector2i to(event.mouseMove.x, event.mouseMove.y);
        // A few pixels of wobble is still a click.
        const sf::Vector2i moved = to - mPressedAt;
        mDragged = mDragged || std::abs(moved.x) > 3 || std::abs(moved.y) > 3;
        if (mDragged)
        {
            mOverview.dragBy(to - mDraggedTo);
            mDraggedTo = to;
        }
        return true;
    }
    case sf::Event::MouseButtonReleased:
        if (!mPressed || event.mouseButton.button != sf::Mouse::Left)
            return false;
        mPressed = false;
        if (!mDragged)
            mEditor.cellClicked(mOverview.cellAt(mPressedAt));
        return true;
    default:
        return false;
    }
}

void MenuState::showOverview()
{
    if (!mOverview.isShown())
    {
        mCanvas.setOverview(nullptr);
        return;
    }
    // The style's cells as the sheet is cut, and the pose's in play order.
    const sf::Vector2u size = mCanvas.getSheetSize();
    const PlayedStyle* style = mAnimation.playedStyle();
    mOverview.show(size, style ? style->cellRects(size) : std::vector<sf::IntRect>(),
                   mAnimation.playedCells());
    mOverview.showFrame(mAnimation.currentFrame(size));
    mCanvas.setOverview(&mOverview);
}

bool MenuState::update(const sf::Time& dt)
{
    // The panel runs before the animation, so it shows a new frame's number
    // one step after the canvas shows the frame: the canvas's change is drawn
    // with the step after it, one frame showing both.
    if (mCanvasChanged)
        getContext().frames.requestFrames();
    mPanel.update();
    mSession.update(dt);
    updateAnim(dt);
    updateAnimFrame(false);
    showOverview();
    mCanvasChanged = mCanvas.revision() != mShownRevision;
    mShownRevision = mCanvas.revision();
    if (mEditor.closeAnswered())
        requestStackClear();

    // Setting the title costs a round of window-system calls; only a change
    // is worth one.
    const std::string& fileName = mSession.fileName();
    const std::string title = fileName.empty() ? "Murvane" : "Murvane - " + fileName;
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
    imguiSfml::render();
}

void MenuState::updateAnim(const sf::Time& dt)
{
    // Nothing plays before a sheet has been opened.
    if (!mSession.fileName().empty())
        mLook.update(dt);
}

void MenuState::updateAnimFrame(bool reset)
{
    if (reset)
        mAnimation.restart();
    mLook.show(!mSession.fileName().empty());
}

bool MenuState::buildFileList()
{
    return mBrowser.search();
}

bool MenuState::openSheet(const std::string& name)
{
    return mSession.open(name);
}

} // namespace quelvo
