#include "animator/panel/ControlPanel.hpp"

#include "animator/edit/OpenRoutes.hpp"
#include "animator/edit/SheetSession.hpp"
#include "animator/files/SheetBrowser.hpp"
#include "animator/model/Animation.hpp"
#include "animator/panel/LayoutEditor.hpp"
#include "animator/panel/OpenPanel.hpp"
#include "animator/panel/PanelWidgets.hpp"
#include "animator/view/Canvas.hpp"
#include "animator/view/CloseLook.hpp"

#include <imgui.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace quelvo
{

namespace
{

bool nameAt(void* data, int index, const char** text)
{
    const auto& names = *static_cast<const std::vector<std::string>*>(data);
    if (index < 0 || static_cast<std::size_t>(index) >= names.size())
        return false;
    *text = names[static_cast<std::size_t>(index)].c_str();
    return true;
}

// The UI library hands its item getters a mutable pointer; nameAt only reads.
void* listData(const std::vector<std::string>& names)
{
    return const_cast<std::vector<std::string>*>(&names);
}

// The name of entry `index` of `names`, for a list widget.
std::function<const char*(int)> namesOf(const std::vector<std::string>& names)
{
    return [&names](int index) -> const char*
    {
        return index >= 0 && static_cast<std::size_t>(index) < names.size()
                   ? names[static_cast<std::size_t>(index)].c_str()
                   : nullptr;
    };
}

bool isIndexOf(int index, const std::vector<std::string>& list)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

// A modal popup sized to its message and centred in the window, up until
// its "Ok" is pressed.
void drawErrorPopup(const char* id, const char* message)
{
    if (ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
    {
        ImGui::Text("%s", message);
        if (ImGui::Button("Ok") || escapePressed())
            ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}

// A button showing the whole texture at its pixel size, with the style's
// frame padding, no tint, and a transparent background, or the pressed
// button's colour while `active`. Its ID comes from the texture object, so two
// textures (even two empty ones) give two buttons.
bool imageButton(const sf::Texture& texture, bool active)
{
    const sf::Vector2u size = texture.getSize();
    const auto textureId =
        reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture.getNativeHandle()));
    ImGui::PushID(&texture);
    const bool pressed = ImGui::ImageButton(
        textureId, ImVec2(static_cast<float>(size.x), static_cast<float>(size.y)), ImVec2(0.f, 0.f),
        ImVec2(1.f, 1.f), -1,
        active ? ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive) : ImVec4(0.f, 0.f, 0.f, 0.f),
        ImVec4(1.f, 1.f, 1.f, 1.f));
    ImGui::PopID();
    return pressed;
}

} // namespace

ControlPanel::ControlPanel(Animation& animation, Canvas& canvas, SheetBrowser& browser,
                           SheetSession& session, CloseLook& look, const CommandTable& commands)
    : mAnimation(animation), mCanvas(canvas), mBrowser(browser), mSession(session), mLook(look),
      mCommands(commands), mViewPanel(canvas, commands), mExportPanel(animation, canvas, session),
      mPlayTexture(), mPauseTexture()
{
    mPlayTexture.loadFromFile("textures/play.png");
    mPauseTexture.loadFromFile("textures/pause.png");
}

void ControlPanel::update()
{
    // At the window's right edge at full height, whatever size the window
    // has and whatever the layout file remembers: (970, 10), 300 x 700 in the
    // first 1280 x 720 window.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x - 310.f, 10.f), ImGuiCond_Always, ImVec2(0.f, 0.f));
    ImGui::SetNextWindowSize(ImVec2(300.f, display.y - 20.f), ImGuiCond_Always);
    // The UI library restores a collapsed state from its layout file even for
    // a window that cannot be collapsed; such a panel could never be opened.
    ImGui::SetNextWindowCollapsed(false, ImGuiCond_Appearing);
    ImGui::Begin("Murvane", nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
    runPanelKeys(mCommands);
    if (mEditor)
        mEditor->newFrame();

    if (mRunNotes)
        for (const std::string& note : *mRunNotes)
            noteLine(note);
    if (ImGui::CollapsingHeader("View", ImGuiTreeNodeFlags_DefaultOpen))
        mViewPanel.draw();
    if (ImGui::CollapsingHeader("Animation", ImGuiTreeNodeFlags_DefaultOpen))
        drawAnimationSection();
    if (ImGui::CollapsingHeader("Files", ImGuiTreeNodeFlags_DefaultOpen))
    {
        ImGui::Spacing();
        ImGui::Spacing();
        drawFilesSection();
    }

    drawSheetNotes();

    if (mEditor)
    {
        mEditor->drawPopups();
        mEditor->endFrame();
    }
    ImGui::End();
}

void ControlPanel::drawAnimationSection()
{
    ImGui::Spacing();
    ImGui::Spacing();

    // The combos act on any pick, the entry already selected included: a
    // pick restarts the animation. Picking a style above the pose combo fills
    // the pose list in the same frame.
    const std::vector<std::string>& styles = mAnimation.styles();
    int style = mAnimation.selectedStyle();
    if (pickList("Sheet Style", style, static_cast<int>(styles.size()), namesOf(styles)) &&
        isIndexOf(style, styles))
        mAnimation.pickStyle(style);

    const std::vector<std::string>& poses = mAnimation.poses();
    int pose = mAnimation.selectedPose();
    if (pickList("Pose", pose, static_cast<int>(poses.size()), namesOf(poses)) &&
        isIndexOf(pose, poses))
        mAnimation.pickPose(pose);

    // The button of the state the animation is in stands out.
    const bool paused = mAnimation.isPaused();
    if (imageButton(mPlayTexture, !paused))
        mCommands.run("play");
    commandTooltip(mCommands, "play-pause");
    ImGui::SameLine();
    if (imageButton(mPauseTexture, paused))
        mCommands.run("pause");
    commandTooltip(mCommands, "play-pause");
    const float buttonHeight = ImGui::GetItemRectSize().y;

    // A layout file that does not read, or a pose that cannot play, says
    // why where the frame slider would stand, so that the rows below stay
    // where they are; a pose without frames has no range to slide over.
    const std::size_t count = mAnimation.frameCount();
    const std::string& fileNote = mSession.status().layouts;
    const std::string note = !fileNote.empty() ? fileNote : mAnimation.unplayableNote();
    if (!note.empty())
    {
        ImGui::SameLine();
        rowNote("##Pose Note", note, buttonHeight);
    }
    else if (count > 0)
    {
        ImGui::SameLine();
        const int last = static_cast<int>(std::min<std::size_t>(count, INT32_MAX) - 1);
        int frame = mAnimation.frame();
        // As the frame keys: the pose pauses on the frame, in the all-poses
        // view every pose does.
        if (ImGui::SliderInt("##Display Frame", &frame, 0, last, "%d"))
            mLook.showFrame(frame);
        const std::string keys =
            mCommands.keyText("step-back") + " / " + mCommands.keyText("step-forward") + ", " +
            mCommands.keyText("first-frame") + " / " + mCommands.keyText("last-frame");
        keyTooltip(keys.c_str());
    }

    int frameSpeed = mAnimation.frameSpeed();
    // The unit is shown in the field, where the label has no room for it.
    const int step = 1;
    const int fastStep = 100;
    fitItemToLabel("Frame Speed");
    if (ImGui::InputScalar("Frame Speed", ImGuiDataType_S32, &frameSpeed, &step, &fastStep,
                           "%d fps"))
        mAnimation.setFrameSpeed(frameSpeed);

    // A pose timed by its own durations ignores Frame Speed and plays at its
    // own scale; the row stays for the others, greyed, so that nothing below
    // moves when a timed pose is picked.
    {
        ImGui::BeginDisabled(!mAnimation.isTimed());
        // The label is longer than the others: the field gives way to it.
        const char* const label = "Playback Speed %";
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(label).x -
                                ImGui::GetStyle().ItemInnerSpacing.x);
        int playbackSpeed = mAnimation.playbackSpeed();
        if (ImGui::InputInt(label, &playbackSpeed, 10, 100))
            mAnimation.setPlaybackSpeed(std::max(0, playbackSpeed));
        ImGui::EndDisabled();
    }

    if (mEditor)
        mEditor->draw();

    mExportPanel.draw();

    ImGui::Spacing();
    ImGui::Spacing();
}

void ControlPanel::drawFilesSection()
{
    // With no chooser to show, Ctrl+O and "Open..." lead here.
    if (mOpenRoutes && mOpenRoutes->takeFocusRequest())
        ImGui::SetKeyboardFocusHere();
    // Enter in the field searches, as the button does.
    const bool entered =
        ImGui::InputText("Files Path", mBrowser.folderField(), SheetBrowser::scFolderFieldSize,
                         ImGuiInputTextFlags_EnterReturnsTrue);
    if (ImGui::Button("Search Files") || entered)
    {
        mSession.searched(mBrowser.search());
        if (!mBrowser.mountProblem().empty())
            ImGui::OpenPopup("Error##InvalidPath");
    }
    if (mOpenRoutes)
        drawOpenRow(*mOpenRoutes, mCommands);

    drawErrorPopup("Error##InvalidPath", "Invalid Path!");
    // Why, until the next search: the popup only says that it failed.
    if (!mBrowser.mountProblem().empty())
        noteLine(mBrowser.folderText() + " " + mBrowser.mountProblem());

    ImGui::Spacing();
    ImGui::Spacing();

    TextFilter& filter = mBrowser.filter();
    if (ImGui::InputText("Filter##Files Filter", filter.getBuffer(), TextFilter::scBufferSize))
    {
        filter.rebuild();
        // The list's selection stays with the sheet that plays.
        mBrowser.followSheet();
    }

    const SheetSession::Status& status = mSession.status();
    if (!status.loading.empty())
        noteLine("Loading " + status.loading + " ...");
    noteLine(status.sheet);

    const std::vector<std::string>& files = mBrowser.filteredFiles();
    int& selected = mBrowser.selectedFile();
    if (ImGui::ListBox("##Files List", &selected, nameAt, listData(files),
                       static_cast<int>(files.size())) &&
        isIndexOf(selected, files))
    {
        if (!mSession.open(files[static_cast<std::size_t>(selected)]))
            ImGui::OpenPopup("Error##FileOpen");
    }

    drawErrorPopup("Error##FileOpen", "Could not open file!");
}

void ControlPanel::drawSheetNotes()
{
    // Under everything, where nothing below can move when they come or go.
    const std::string& open = mSession.fileName();
    const std::vector<std::string>& files = mBrowser.filteredFiles();
    const int selected = mBrowser.selectedFile();
    const std::string folder =
        mSession.sheetFolder().empty() ? std::string("the folder") : mSession.sheetFolder();
    if (!mBrowser.mountedPath().empty() && mBrowser.files().empty())
        noteLine(mBrowser.mountedPath() + " has no sheets." +
                 (open.empty() ? "" : " Showing " + open + " from " + folder + "."));
    else if (!open.empty() && mSession.status().loading.empty() &&
             (!isIndexOf(selected, files) || files[static_cast<std::size_t>(selected)] != open ||
              mSession.sheetFolder() != mBrowser.mountedPath()))
        noteLine("Showing " + open + " from " + folder + ": click a name to open it.");
    if (mEditor)
        mEditor->drawSheetNotes();
}

} // namespace quelvo
