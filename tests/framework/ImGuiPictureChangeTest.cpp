/*
 * Checks that changed tells whether the draw data handed to it differs from that of the call
 * before. HeadlessUi builds each frame, and the sequence matters: every call, even one whose
 * result is ignored, becomes the basis for the next comparison.
 */
#include "framework/ImGuiPictureChange.hpp"
#include "support/HeadlessUi.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>

using quelvo::ImGuiPictureChange;

using quelvo::test::HeadlessUi;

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
    // The results are dropped while the new widget settles.
    change.changed(ui.frame(button));
    change.changed(ui.frame(button));
    EXPECT_FALSE(change.changed(ui.frame(button)));
    // 40 and 15 are half the button's size, which puts the pointer at (58, 55), in its middle.
    const ImVec2 onButton(10.f + 8.f + 40.f, 10.f + 30.f + 15.f);
    EXPECT_TRUE(change.changed(ui.frame(button, onButton)));
    EXPECT_FALSE(change.changed(ui.frame(button, onButton)));
    EXPECT_TRUE(change.changed(ui.frame(button)));
}

TEST(ImGuiPictureChange, AMissingFrameCountsAsEmpty)
{
    ImGuiPictureChange change;
    // With nothing seen before, even an empty frame is a change; the second one equals it.
    EXPECT_TRUE(change.changed(nullptr));
    EXPECT_FALSE(change.changed(nullptr));
}
