#pragma once

#include "framework/Context.hpp"
#include "framework/JsonFileWrapper.hpp"

#include <string>
#include <vector>

struct ImGuiStyle;

namespace sf
{
class RenderWindow;
}

namespace quelvo
{

/// The immediate-mode UI for the whole run: created on the window with the
/// font and style of "json/imgui.json", fed every window event, and given one
/// UI frame per fixed step (opened in preUpdate, ended in postUpdate). The
/// state that shows the UI renders it; this object never draws.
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
    /// document still written.
    explicit ImGuiWrapper(sf::RenderWindow& window);

    /// Stores the style, shuts the UI down (the UI library saves its window
    /// layout then) and writes "json/imgui.json".
    ~ImGuiWrapper() override;

    void handleEvent(const sf::Event& event) override;
    void preUpdate(const sf::Time& dt) override;
    void postUpdate(const sf::Time& dt) override;

    /// Gives `style` the built-in values the style file starts from.
    static void setBuiltInStyle(ImGuiStyle& style);

    /// Reads every style key of `config` into `style`, each defaulting to the
    /// field's current value. A value outside the range in which the UI
    /// library draws correctly is replaced by the built-in value, stored back
    /// and reported as one warning.
    static void readStyle(JsonFileWrapper& config, ImGuiStyle& style);

    /// Stores every style key of `style` into `config`.
    static void writeStyle(JsonFileWrapper& config, const ImGuiStyle& style);

    /// One style key with its built-in value and, for numbers, the range in
    /// which the UI library draws correctly.
    struct StyleKeyRange
    {
        std::string key;
        bool isFlag;
        float builtIn;
        float min;
        float max;
    };

    /// Every style key, in the order the file is read.
    static std::vector<StyleKeyRange> styleKeyRanges();

private:
    void readConfig();
    void writeConfig();
    void loadFont(const std::string& path, int size);

    JsonFileWrapper mConfig;
    std::string mIniFilename;
};

} // namespace quelvo
