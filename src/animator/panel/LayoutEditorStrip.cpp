/*
 * Shows the selected pose as a row of entries that can be picked, dragged and removed, and edits
 * its durations, direction, loop and repeat count. What is shown comes mostly from the played
 * style and pose, while changes go to the document through the edit session. The selection is a
 * list of entry indices tied to one pose, so keepSelection() has to run before it is used whenever
 * the pose or its length may have changed. Thumbnails are kept in one texture and rebuilt only
 * when the frames or the sheet change.
 */
#include "animator/edit/EditSession.hpp"
#include "animator/edit/SheetSession.hpp"
#include "animator/model/Animation.hpp"
#include "animator/model/LayoutDocument.hpp"
#include "animator/panel/LayoutEditor.hpp"
#include "animator/panel/PanelWidgets.hpp"
#include "animator/view/StripThumbnails.hpp"

#include <SFML/Window/Keyboard.hpp>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// The editor's frame strip of the selected pose, its timing and play order,
// undo and redo, and the editor's keys.

namespace quelvo
{

namespace
{

// Used both for the squares of the thumbnail texture and for the buttons that show them, so the
// two stay at one scale.
constexpr float scThumbnailSide = 32.f;
// The drag's source and target must name the same payload type, or the drop is not accepted.
const char* const scEntryPayload = "StripEntry";
// Indexed by the numeric value of Direction, which drawPlayOrder() casts both ways, so the order
// here must match the enum.
const char* const scDirectionNames[] = {"Forward", "Reverse", "Ping-pong", "Ping-pong reverse"};

// A binary search, so the selection must be sorted in ascending order. removeSelected() relies on
// that too when it takes the front entry as the lowest.
bool isSelected(const StripEntries& selection, std::size_t entry)
{
    return std::binary_search(selection.begin(), selection.end(), entry);
}

// The pose's member `key` when it is a whole number, else `otherwise`.
int wholeMember(const nlohmann::json& pose, const char* key, int otherwise)
{
    const auto member = pose.find(key);
    return member != pose.end() && member->is_number() ? member->get<int>() : otherwise;
}

} // namespace

// Counts in the edited document rather than in the played pose. Each level is checked before it is
// entered, so a missing style, pose or frame list, or one of the wrong type, counts as 0 entries
// instead of throwing.
std::size_t LayoutEditor::frameCount() const
{
    const nlohmann::json& layouts = mEdits.document().edited();
    const auto style = layouts.find(mAnimation.styleName());
    if (style == layouts.end() || !style->is_object() || !style->contains("poses"))
        return 0;
    const nlohmann::json& poses = style->at("poses");
    const auto pose = poses.find(mAnimation.poseName());
    if (pose == poses.end() || !pose->is_object() || !pose->contains("frames"))
        return 0;
    const nlohmann::json& frames = pose->at("frames");
    return frames.is_array() ? frames.size() : 0;
}

int LayoutEditor::frameSpeedMilliseconds() const
{
    // What an untimed entry lasts now: the pose keeps its pace when some of
    // its entries get durations of their own.
    const int speed = mAnimation.frameSpeed();
    // At 12 frames a second an entry lasts 1000 / 12 = 83.3, rounded to 83 ms. At 3000 the
    // rounding would give 0, which is raised to 1; a speed of 0 or less falls back to 100 ms.
    return speed > 0 ? std::max(1, static_cast<int>(std::lround(1000.0 / speed))) : 100;
}

void LayoutEditor::keepSelection()
{
    // The line break between the names keeps pairs apart that would otherwise join to the same
    // text, such as "ab" with "c" and "a" with "bc". Indices mean nothing in another pose, so a
    // changed key drops the selection and the anchor.
    const std::string of = mAnimation.styleName() + "\n" + mAnimation.poseName();
    if (of != mStripOf)
    {
        mStripOf = of;
        mSelection.clear();
        mAnchor = 0;
    }
    // An undo or another edit may have shortened the same pose. With 3 frames left, a selection of
    // 1, 3 and 4 shrinks to 1; the order of the rest is kept, as isSelected() needs.
    const std::size_t count = frameCount();
    mSelection.erase(std::remove_if(mSelection.begin(), mSelection.end(),
                                    [count](std::size_t entry) { return entry >= count; }),
                     mSelection.end());
}

void LayoutEditor::updateThumbnails(const std::vector<sf::IntRect>& frames)
{
    // By the session's count, not the pixels' address: a reloaded sheet may
    // land where the old one was.
    const sf::Image& sheet = mSession.sheetImage();
    if (frames == mThumbnailFrames && mSession.sheetRevision() == mThumbnailRevision)
        return;
    // Both are noted before the texture is loaded, so a load that fails is not tried again in
    // every frame, only once the frames or the sheet change.
    mThumbnailFrames = frames;
    mThumbnailRevision = mSession.sheetRevision();
    // The thumbnails lie side by side in one row, so a texture limit of 16384 pixels has room for
    // 16384 / 32 = 512 entries.
    const auto side = static_cast<unsigned int>(scThumbnailSide);
    // A strip wider than a texture holds shows cell numbers instead.
    mHasThumbnails = sheet.getSize().x > 0 && !frames.empty() &&
                     frames.size() <= sf::Texture::getMaximumSize() / side &&
                     mThumbnails.loadFromImage(stripThumbnails(sheet, frames, side));
}

void LayoutEditor::drawStrip()
{
    // Must come before the entries are drawn, so that no entry is highlighted by an index picked
    // in another pose.
    keepSelection();
    const PlayedStyle* played = mAnimation.playedStyle();
    const PlayedPose* entries = mAnimation.playedPose();
    const std::vector<int> cells = entries ? entries->cells : std::vector<int>();
    std::vector<sf::IntRect> frames;
    // Every cell adds a rectangle, an empty one if no style is played, so that a thumbnail's place
    // in the texture equals its entry's index.
    for (const int cell : cells)
        frames.push_back(played ? played->frame(cell, mSession.sheetImage().getSize()).source
                                : sf::IntRect());
    updateThumbnails(frames);

    const ImGuiStyle& look = ImGui::GetStyle();
    // Room for a thumbnail, its duration and the scroll bar, whether the pose
    // has entries or not.
    const float height = scThumbnailSide + 2.f * look.FramePadding.y +
                         ImGui::GetTextLineHeightWithSpacing() + look.ScrollbarSize +
                         2.f * look.WindowPadding.y + look.ItemSpacing.y;
    ImGui::BeginChild("##Strip", ImVec2(0.f, height), true,
                      ImGuiWindowFlags_HorizontalScrollbar |
                          ImGuiWindowFlags_AlwaysHorizontalScrollbar);
    if (cells.empty())
        noteLine("Click cells in the Sheet view to add them.");
    for (std::size_t entry = 0; entry < cells.size(); ++entry)
    {
        std::string duration = "-";
        if (entries->timed && entry < entries->durations.size())
            duration = std::to_string(std::lround(entries->durations[entry]));
        drawStripEntry(entry, cells[entry], duration);
        if (entry + 1 < cells.size())
            ImGui::SameLine();
    }
    ImGui::EndChild();
}

void LayoutEditor::drawStripEntry(std::size_t entry, int cell, const std::string& duration)
{
    // The same cell may occur several times in a pose, and its buttons would then share one id;
    // the entry's index keeps them apart.
    ImGui::PushID(static_cast<int>(entry));
    ImGui::BeginGroup();
    const bool selected = isSelected(mSelection, entry);
    const ImVec4 back =
        selected ? ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive) : ImVec4(0.f, 0.f, 0.f, 0.f);
    bool pressed = false;
    if (mHasThumbnails)
    {
        const auto texture = reinterpret_cast<ImTextureID>(
            static_cast<std::intptr_t>(mThumbnails.getNativeHandle()));
        const float count = static_cast<float>(mThumbnailFrames.size());
        // Each entry shows its share of the row: entry 2 of 4 spans the texture from 2 / 4 = 0.5
        // to 3 / 4 = 0.75. The padding of -1 asks for the style's own frame padding.
        const float at = static_cast<float>(entry);
        pressed = ImGui::ImageButton(texture, ImVec2(scThumbnailSide, scThumbnailSide),
                                     ImVec2(at / count, 0.f), ImVec2((at + 1.f) / count, 1.f), -1,
                                     back, ImVec4(1.f, 1.f, 1.f, 1.f));
    }
    else
    {
        // A plain button takes no background argument, so the colour is pushed, and only for a
        // selected entry: the clear colour of the others would hide their buttons. The pop below
        // goes by the same condition to keep the colour stack balanced.
        if (selected)
            ImGui::PushStyleColor(ImGuiCol_Button, back);
        // The padding is added so that a numbered button is as high as a thumbnail with its frame,
        // and the strip looks alike either way.
        const float side = scThumbnailSide + 2.f * ImGui::GetStyle().FramePadding.y;
        pressed = ImGui::Button(std::to_string(cell).c_str(), ImVec2(side, side));
        if (selected)
            ImGui::PopStyleColor();
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Entry %d: cell %d\nDrag to move, Delete removes",
                          static_cast<int>(entry), cell);
    if (ImGui::BeginDragDropSource())
    {
        // ImGui copies the payload's bytes, so the address of a parameter is enough although the
        // drag outlasts this call.
        ImGui::SetDragDropPayload(scEntryPayload, &entry, sizeof entry);
        ImGui::Text("Entry %d", static_cast<int>(entry));
        ImGui::EndDragDropSource();
    }
    // While another entry is dragged over this one, the release is a drop; the click is handled
    // only in the other branch, so that a drop does not also change the selection as a click
    // would.
    if (ImGui::BeginDragDropTarget())
    {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(scEntryPayload))
        {
            const std::size_t from = *static_cast<const std::size_t*>(payload->Data);
            const std::string style = mAnimation.styleName();
            const std::string pose = mAnimation.poseName();
            if (mEdits.edit([&](LayoutDocument& document)
                            { return document.moveFrame(style, pose, from, entry); }))
            {
                // The old indices no longer fit after a move, so the selection follows the moved
                // entry: dropping entry 1 on entry 3 leaves only 3 selected, with the anchor there
                // too.
                mSelection = {entry};
                mAnchor = entry;
            }
        }
        ImGui::EndDragDropTarget();
    }
    else if (pressed)
        clickEntry(entry);
    ImGui::TextUnformatted(duration.c_str());
    ImGui::EndGroup();
    ImGui::PopID();
}

void LayoutEditor::clickEntry(std::size_t entry)
{
    const ImGuiIO& io = ImGui::GetIO();
    mSelection = clickedSelection(mSelection, mAnchor, entry, io.KeyCtrl, io.KeyShift);
    // A Shift click leaves the anchor alone, so several in a row start from the same entry: with
    // the anchor at 2, Shift clicks on 5 and then on 4 are both worked out from 2.
    if (!io.KeyShift)
        mAnchor = entry;
    // Paused, the canvas shows what was picked.
    if (mAnimation.isPaused())
        mAnimation.setFrame(static_cast<int>(entry));
    const PlayedPose* pose = mAnimation.playedPose();
    // The field takes over the duration of the clicked entry, ready to be adjusted or given to
    // others. In an untimed pose it keeps its last value.
    if (pose && pose->timed && entry < pose->durations.size())
        mDuration = static_cast<int>(std::lround(pose->durations[entry]));
}

void LayoutEditor::drawTiming(const std::string& style, const std::string& pose)
{
    ImGui::SetNextItemWidth(ImGui::CalcTextSize("00000 ms").x + 2.f * ImGui::GetFrameHeight() +
                            4.f * ImGui::GetStyle().ItemInnerSpacing.x);
    const int step = 10;
    const int fastStep = 100;
    ImGui::InputScalar("##Duration", ImGuiDataType_S32, &mDuration, &step, &fastStep, "%d ms");
    // Done in every frame before the buttons below can use the value, so 0 or a negative number
    // typed here never reaches the document.
    mDuration = std::max(1, mDuration);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Milliseconds an entry shows");
    ImGui::SameLine();
    // An empty list of entries means the whole pose to setDurations(), as the "All" button uses
    // it. Without this check, "Selected" with nothing selected would retime every entry.
    ImGui::BeginDisabled(mSelection.empty());
    if (ImGui::Button("Selected##Duration"))
    {
        mEdits.edit(
            [&](LayoutDocument& document) {
                document.setDurations(style, pose, mSelection, mDuration, frameSpeedMilliseconds());
            });
    }
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("The selected entries show this long");
    ImGui::SameLine();
    if (ImGui::Button("All##Duration"))
    {
        mEdits.edit(
            [&](LayoutDocument& document)
            { document.setDurations(style, pose, {}, mDuration, frameSpeedMilliseconds()); });
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Every entry shows this long");
    const PlayedPose* played = mAnimation.playedPose();
    ImGui::BeginDisabled(!played || !played->timed);
    if (ImGui::Button("Use Frame Speed"))
    {
        mEdits.edit([&](LayoutDocument& document) { document.clearDurations(style, pose); });
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    commandButton(mCommands, "remove-frames", "Remove");
    ImGui::SameLine();
    if (ImGui::Button("Clear##Pose"))
    {
        mEdits.edit([&](LayoutDocument& document) { document.clearFrames(style, pose); });
        mSelection.clear();
    }
}

void LayoutEditor::drawPlayOrder(const std::string& style, const std::string& pose)
{
    const PlayedPose* played = mAnimation.playedPose();
    int direction = played ? static_cast<int>(played->direction) : 0;
    fitItemToLabel("Direction");
    const int directions = static_cast<int>(std::size(scDirectionNames));
    // The picked index is cast to Direction, so it is checked against the table's bounds before it
    // goes into the document.
    if (pickList("Direction", direction, directions,
                 [](int index) { return scDirectionNames[index]; }) &&
        direction >= 0 && direction < directions)
    {
        mEdits.edit([&](LayoutDocument& document)
                    { document.setDirection(style, pose, static_cast<Direction>(direction)); });
    }
    // at() throws when a name is missing, so this may be called only for a style and pose that the
    // edited document holds.
    const nlohmann::json& value = mEdits.document().edited().at(style).at("poses").at(pose);
    const auto member = value.find("loop");
    bool loop = member != value.end() && member->is_boolean() && member->get<bool>();
    if (ImGui::Checkbox("Loop", &loop))
    {
        mEdits.edit([&](LayoutDocument& document) { document.setLoop(style, pose, loop); });
    }
    ImGui::SameLine();
    // A pose that loops plays on; the count is for one that stops.
    ImGui::BeginDisabled(loop);
    int repeat = wholeMember(value, "repeat", 1);
    ImGui::SetNextItemWidth(ImGui::CalcTextSize("0000").x + 2.f * ImGui::GetFrameHeight() +
                            4.f * ImGui::GetStyle().ItemInnerSpacing.x);
    // A count below 1 is not passed on; as the field is filled from the document in each frame, it
    // returns to the stored count, or to 1 when the pose has none.
    if (ImGui::InputInt("Times", &repeat) && repeat >= 1)
    {
        mEdits.edit([&](LayoutDocument& document) { document.setRepeat(style, pose, repeat); });
    }
    ImGui::EndDisabled();
}

void LayoutEditor::removeSelectedFrames()
{
    // Only through the command table, which asks whyNoRemove() first.
    keepSelection();
    removeSelected();
}

// An empty text means the removal may go ahead. The selection is looked at last, so the reason
// given is the one that has to be put right first.
std::string LayoutEditor::whyNoRemove() const
{
    if (!editable())
        return "This style cannot be edited here.";
    if (mAnimation.poseName().empty())
        return "No pose is selected.";
    if (mSelection.empty())
        return "No frame of the strip is selected.";
    return {};
}

std::string LayoutEditor::whyNoUndo() const
{
    return mEdits.document().canUndo() ? std::string() : "Nothing to undo.";
}

std::string LayoutEditor::whyNoRedo() const
{
    return mEdits.document().canRedo() ? std::string() : "Nothing to redo.";
}

void LayoutEditor::removeSelected()
{
    if (mSelection.empty())
        return;
    // The entry before the first one removed stays picked: the next cell
    // clicked goes where they were.
    const std::size_t first = mSelection.front();
    const std::string style = mAnimation.styleName();
    const std::string pose = mAnimation.poseName();
    // If the edit is not made, the selection stays as it was, since its indices still fit the
    // pose.
    if (!mEdits.edit([&](LayoutDocument& document)
                     { return document.removeFrames(style, pose, mSelection); }))
        return;
    mSelection.clear();
    // Removing entries 3 and 4 leaves 2 selected; removing 0 and 1 leaves nothing selected and
    // puts the anchor at 0, as no entry comes before them.
    if (first > 0)
        mSelection = {first - 1};
    mAnchor = first > 0 ? first - 1 : 0;
}

// The step may change how many frames the pose has, so the selection is trimmed right away instead
// of waiting for the strip to be drawn; redo() does the same.
void LayoutEditor::undo()
{
    mEdits.undo();
    keepSelection();
}

void LayoutEditor::redo()
{
    mEdits.redo();
    keepSelection();
}

} // namespace quelvo
