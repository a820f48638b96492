#include "states/MenuState.hpp"

#include "animator/edit/StartupOpen.hpp"
#include "animator/files/LayoutFile.hpp"
#include "animator/model/AnimatorSettings.hpp"
#include "framework/Context.hpp"
#include "framework/ImGuiSfml.hpp"
#include "framework/StateStack.hpp"
#include "framework/UriList.hpp"
#include "framework/Utility.hpp"
#include "states/AnimatorCommands.hpp"
#include "states/MenuSettings.hpp"

#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Event.hpp>

#include <optional>
#include <utility>

namespace quelvo
{

namespace
{

const char* const scLayoutsPath = "data/layouts.json";

const bool scMenuStateRegistered = []
{
    StateStack::registerState<MenuState>("MenuState");
    return true;
}();

} // namespace

MenuState::MenuState(StateStack& stack, Context& context)
    : MenuState(stack, context, AnimatorSettings::read(context.config))
{
}

MenuState::MenuState(StateStack& stack, Context& context, const AnimatorSettings& settings)
    : State(stack, context), mCanvas(settings.zoomLevel, backgroundOf(settings), settings.view),
      mSheetUpload(mCanvas), mBrowser(settings.filePath, settings.filterText, settings.selectedFile,
                                      sf::Texture::getMaximumSize()),
      mAnimation(readLayoutFile(scLayoutsPath), settings.frameSpeed),
      mSession(mBrowser, mSheetUpload, mAnimation, scLayoutsPath), mLook(mAnimation, mCanvas),
      mCommands(), mPanel(mAnimation, mCanvas, mBrowser, mSession, mLook, mCommands), mTitle(),
      mOverview(), mDocument(mAnimation.getLayouts()), mEdits(mDocument, mAnimation, scLayoutsPath),
      mEditor(mEdits, mAnimation, mCanvas, mSession, mCommands),
      mOpenRoutes(mBrowser, mSession, settings.recentFolders, context.window.getSystemHandle()),
      mPointer(), mDrop(context.window.getSystemHandle())
{
    addAnimatorCommands(mCommands, {mLook, mCanvas, mOverview, mOpenRoutes, mEditor});
    mSession.setEditSession(&mEdits);
    mPanel.attachLayoutTools(mOverview, mEditor);
    mPanel.attachRunNotes(context.notes);
    mPanel.attachOpenRoutes(mOpenRoutes);
    applySettings(settings, mAnimation);
    mPanel.exportPanel().setScale(settings.exportScale);
    fitWindow(context.window.getSize());

    // The command line's request is for the first screen only.
    openAtStart(settings, std::exchange(context.launch, std::nullopt), mBrowser, mSession,
                mOpenRoutes, mAnimation);
}

MenuState::~MenuState()
{
    captureSettings(mAnimation, mCanvas, mBrowser, mSession, mPanel.exportPanel(), mOpenRoutes)
        .write(getContext().config);
}

bool MenuState::handleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
    {
        // Unsaved layout edits are asked about first.
        if (mEditor.mayClose())
            requestStackClear();
    }
    else if (mCommands.runKey(event, imguiSfml::wantsInput(event)))
    {
    }
    else if (const SheetOverview::Handled overview =
                 mOverview.handleEvent(event, imguiSfml::wantsInput(event));
             overview.taken)
    {
        if (overview.click)
            mEditor.cellClicked(*overview.click);
    }
    else if (event.type == sf::Event::Resized)
        fitWindow({event.size.width, event.size.height});
    else if (handlePointer(event))
    {
    }
    else if (event.type == sf::Event::MouseWheelScrolled &&
             mCanvas.contains(event.mouseWheelScroll.x, event.mouseWheelScroll.y))
        mCanvas.zoomByWheel(event.mouseWheelScroll.delta);
    else if (event.type == sf::Event::MouseButtonPressed &&
             event.mouseButton.button == sf::Mouse::Left && !imguiSfml::wantsInput(event))
        mLook.clickCanvas(event.mouseButton.x, event.mouseButton.y);
    return false;
}

void MenuState::fitWindow(const sf::Vector2u& size)
{
    const sf::Vector2u canvas = canvasSizeIn(size);
    mCanvas.setSize(canvas);
    mOverview.setCanvasSize(canvas);
}

bool MenuState::handlePointer(const sf::Event& event)
{
    // The geometry the press was aimed at: the stroke is mapped on it.
    const CanvasGeometry geometry = mCanvas.pointerGeometry();
    mPointer.setToolOn(mEditor.markToolOn());
    const PointerAction action =
        mPointer.handleEvent(event, imguiSfml::wantsInput(event), mCanvas.getSize());
    if (action.tool != ToolStroke::None)
        mEditor.toolStroke(action.tool, action.at, geometry);
    mCanvas.panBy(action.pan.x, action.pan.y);
    // In the all-poses view a click selects; two of them only select twice.
    if (action.fit && !mCanvas.getOptions().allPoses)
        mCanvas.fitZoom();
    return action.taken;
}

bool MenuState::update(const sf::Time& dt)
{
    // The panel runs before the animation, so it shows a new frame's number
    // one step after the canvas shows the frame: the canvas's change is drawn
    // with the step after it, one frame showing both.
    if (mCanvasChanged)
        getContext().frames.requestFrames();
    mPanel.update();
    advanceTime(dt);
    mSeenSessionChanges = mSession.changes();
    mSeenPaused = mAnimation.isPaused();
    if (mEditor.closeAnswered())
        requestStackClear();

    const std::string& fileName = mSession.fileName();
    mTitle.show(getContext().window, fileName.empty() ? "Murvane" : "Murvane - " + fileName);
    return false;
}

std::size_t MenuState::quietSteps(const sf::Time& dt) const
{
    if (mCanvasChanged || mSession.isBusy() || mSession.changes() != mSeenSessionChanges ||
        mAnimation.isPaused() != mSeenPaused || mEditor.closeAnswered())
        return 0;
    // A playing pose's next frame may fall in any step, and a chooser that is
    // up may answer in any.
    if ((!mSession.fileName().empty() && !mAnimation.isPaused()) || mOpenRoutes.chooserShown())
        return 1;
    return mSession.stepsUntilLook(dt);
}

bool MenuState::updateQuiet(const sf::Time& dt)
{
    advanceTime(dt);
    return false;
}

void MenuState::advanceTime(const sf::Time& dt)
{
    // Drops and the chooser's answer arrive on connections and pipes of their
    // own, so quiet steps take them too; the pointer counts every step for
    // its double click.
    if (const std::optional<std::string> dropped = mDrop.poll())
        mOpenRoutes.openDropped(filePathsOf(*dropped));
    mOpenRoutes.update();
    mPointer.step();
    mSession.update(dt);
    // Nothing plays before a sheet has been opened.
    const bool sheetOpen = !mSession.fileName().empty();
    if (sheetOpen)
        mLook.update(dt);
    mLook.show(sheetOpen);
    mLook.showOverview(mOverview);
    mCanvasChanged = mCanvas.revision() != mShownRevision;
    mShownRevision = mCanvas.revision();
}

void MenuState::draw()
{
    sf::RenderWindow& window = getContext().window;
    window.draw(mCanvas);
    imguiSfml::render();
}

bool MenuState::openSheet(const std::string& name)
{
    return mSession.open(name);
}

} // namespace quelvo
