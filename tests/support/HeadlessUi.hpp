#pragma once

#include <imgui.h>

#include <cstdint>
#include <functional>

namespace quelvo::test
{

/// A UI context without a window: frames are built and finished, never drawn.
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
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
    }
    ~HeadlessUi() { ImGui::DestroyContext(); }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    /// One frame with `build` between its start and end, finished for drawing.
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

} // namespace quelvo::test
