#pragma once

#include "framework/Context.hpp"
#include "framework/FramePacer.hpp"
#include "framework/ImGuiPictureChange.hpp"
#include "framework/JsonFileWrapper.hpp"

#include <SFML/System/Time.hpp>

#include <string>

namespace sf
{
class RenderWindow;
}

namespace quelvo
{

/// The immediate-mode UI for the whole run: created on the window with the
/// font and style of "json/imgui.json" (the style keys are imguiStyleFile's),
/// fed every window event, and given one UI frame per fixed step (opened in
/// preUpdate, finished in postUpdate, ready to draw). The state that shows
/// the UI renders it; this object never draws.
///
/// The constructor opens the first frame, since it runs inside a step whose
/// postUpdate will end one.
class ImGuiWrapper : public ContextObject
{
public:
    /// Path of the style document.
    static constexpr const char* scConfigPath = "json/imgui.json";

    /// Creates the UI on `window`, applies "json/imgui.json" and opens the
    /// first frame. A wrongly typed value in the file throws the JSON
    /// library's type error; the UI is then shut down again and the style
    /// document still written. With `frames`, which must outlive the object,
    /// every UI frame that looks different from the one before asks it for a
    /// frame to be drawn.
    explicit ImGuiWrapper(sf::RenderWindow& window, FramePacer* frames = nullptr);

    /// Stores the style, shuts the UI down (the UI library saves its window
    /// layout then) and writes "json/imgui.json".
    ~ImGuiWrapper() override;

    /// The style document's loadNote(): why an unreadable "json/imgui.json"
    /// was kept aside, or empty.
    const std::string& styleNote() const { return mConfig.loadNote(); }

    void handleEvent(const sf::Event& event) override;
    void preUpdate(const sf::Time& dt) override;
    void postUpdate(const sf::Time& dt) override;

    /// True while the UI needs frames of its own (see imguiSfml::needsFrames).
    bool wantsSteps() const override;

    /// The UI opens no frame in a quiet step; its clock takes the step's time
    /// with the next frame, so timings it keeps (double clicks, saving the
    /// window layout) see the time that passed.
    void quietStep(const sf::Time& dt) override;

private:
    /// The one place a UI frame opens; postUpdate is the one place it ends.
    void openFrame(const sf::Time& dt);
    void readConfig();
    void writeConfig();
    void loadFont(const std::string& path, int size);

    JsonFileWrapper mConfig;
    std::string mIniFilename;
    FramePacer* mFrames;
    ImGuiPictureChange mPictureChange;
    sf::Time mQuietTime;
};

} // namespace quelvo
