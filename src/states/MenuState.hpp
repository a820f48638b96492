#pragma once

#include "framework/State.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quelvo
{

class TextFilter;

/// The animator: one cell of a sprite sheet, centred and magnified on a
/// 960 x 720 canvas at the window's top-left, played at the chosen speed,
/// with the control panel to its right. Restores its settings when built and
/// stores them when destroyed.
class MenuState : public State
{
public:
    static constexpr int scMinZoomLevel = 1;
    static constexpr int scMaxZoomLevel = 8;
    static constexpr unsigned int scCanvasWidth = 960;
    static constexpr unsigned int scCanvasHeight = 720;
    /// Room of the folder field, terminator included.
    static constexpr std::size_t scFilesPathSize = 255;

    /// Restores the settings, reads "data/layouts.json" (its errors
    /// propagate), mounts the stored folder and reopens the stored sheet.
    MenuState(StateStack& stack, Context& context);

    /// Stores the folder, background, selections, speed and zoom.
    ~MenuState() override;

    bool handleEvent(const sf::Event& event) override;
    bool update(const sf::Time& dt) override;
    void draw() override;

private:
    // The screen's tests look inside through this.
    friend class MenuStateInspector;

    void updateImGui(const sf::Time& dt);
    void updateAnim(const sf::Time& dt);
    void updateAnimFrame(bool reset);
    bool buildFileList();
    bool openFile();

    void drawViewSection();
    void drawAnimationSection();
    void drawFilesSection();
    void setZoomLevel(int zoomLevel);
    void pickStyle(int index);
    bool isAnimating() const;
    const std::vector<std::string>& filteredFiles(const TextFilter& filter);

    sf::View mView;
    sf::Color mBackgroundColor;
    float mBackgroundEdit[3];
    sf::Texture mSheetTexture;
    sf::Sprite mSheetSprite;
    std::string mFileName;
    int mZoomLevel;
    bool mPaused;
    int mCurrentFrame;
    char mFilesPath[scFilesPathSize];
    std::vector<std::string> mFiles;
    int mSelectedFile;
    nlohmann::json mLayouts;
    std::vector<std::string> mStyles;
    int mSelectedStyle;
    std::string mStyleName;
    std::vector<std::string> mPoses;
    int mSelectedPose;
    std::string mPoseName;
    sf::Texture mPlayTexture;
    sf::Texture mPauseTexture;
    int mFrameSpeed;
    sf::IntRect mTextureRect;
    float mFrameTime;

    // The filtered file list, kept while neither the names nor the filter
    // text change: rebuilding it every step costs with thousands of names.
    std::vector<std::string> mFilteredFiles;
    std::string mFilteredBy;
    bool mFilteredValid;
    std::string mTitle;
};

} // namespace quelvo
