#include "framework/ImGuiPictureChange.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>

using quelvo::ImGuiPictureChange;

namespace
{

// A UI context without a window: frames are built and finished, never drawn.
class HeadlessUi
{
public:
    HeadlessUi()
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(400.f, 300.f);
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    }
    ~HeadlessUi() { ImGui::DestroyContext(); }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // One frame with `build` between its start and end, finished for drawing.
    const ImDrawData* frame(const std::function<void()>& build, ImVec2 mouse = {-1.f, -1.f})
    {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.f / 60.f;
        io.MousePos = mouse;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(10.f, 10.f));
        ImGui::SetNextWindowSize(ImVec2(200.f, 150.f));
        ImGui::Begin("Panel");
        build();
        ImGui::End();
        ImGui::Render();
        return ImGui::GetDrawData();
    }
};

} // namespace

TEST(ImGuiPictureChange, TheSameUiTwiceIsNoChangeAndAnyDifferenceIsOne)
{
    HeadlessUi ui;
    ImGuiPictureChange change;
    const auto panel = [](const char* text) { return [text] { ImGui::TextUnformatted(text); }; };

    EXPECT_TRUE(change.changed(ui.frame(panel("frame 1"))));
    // The UI library settles window sizes over the first frames.
    for (int settle = 0; settle < 3; ++settle)
        change.changed(ui.frame(panel("frame 1")));
    EXPECT_FALSE(change.changed(ui.frame(panel("frame 1"))));
    EXPECT_FALSE(change.changed(ui.frame(panel("frame 1"))));
    EXPECT_TRUE(change.changed(ui.frame(panel("frame 2"))));
    EXPECT_FALSE(change.changed(ui.frame(panel("frame 2"))));

    // A hover highlight is a change of colour only.
    const auto button = [] { ImGui::Button("Play", ImVec2(80.f, 30.f)); };
    change.changed(ui.frame(button));
    change.changed(ui.frame(button));
    EXPECT_FALSE(change.changed(ui.frame(button)));
    const ImVec2 onButton(10.f + 8.f + 40.f, 10.f + 30.f + 15.f);
    EXPECT_TRUE(change.changed(ui.frame(button, onButton)));
    EXPECT_FALSE(change.changed(ui.frame(button, onButton)));
    EXPECT_TRUE(change.changed(ui.frame(button)));
}

TEST(ImGuiPictureChange, AMissingFrameCountsAsEmpty)
{
    ImGuiPictureChange change;
    EXPECT_TRUE(change.changed(nullptr));
    EXPECT_FALSE(change.changed(nullptr));
}
