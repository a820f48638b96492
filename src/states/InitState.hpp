#pragma once

#include "framework/State.hpp"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Time.hpp>

#include <memory>

namespace quelvo
{

struct LogoSound;

/// The first state of every run: gives every setting its default, attaches
/// the UI, plays the logo sequence on the first start (one second of black,
/// two of the studio logo, two of the engine logo) and hands over to the
/// animator, recording that the logos have been shown.
class InitState : public State
{
public:
    InitState(StateStack& stack, Context& context);
    ~InitState() override;

    /// As every state: a Closed event queues a Clear. Remembered too, so
    /// that the hand-over of the same step does not bring up the animator.
    /// Escape or a mouse click during the logos skips to the hand-over.
    bool handleEvent(const sf::Event& event) override;
    bool update(const sf::Time& dt) override;
    void draw() override;

    /// 0 to 2 while the logo sequence runs, 3 when it is over or skipped.
    int getPhase() const { return mPhase; }

private:
    void initConfigDefaults();
    void createContextObjects();
    void loadResources();

    int mPhase;
    sf::Texture mStudioLogo;
    sf::Texture mEngineLogo;
    sf::Sprite mLogo;
    /// The logos' sounds; none when the logos are skipped (the sound device
    /// is then never opened) or when there is no sound device.
    std::unique_ptr<LogoSound> mSound;
    sf::Font mFont;
    sf::Text mCaption;
    sf::Time mElapsed;
    bool mCloseRequested;
};

} // namespace quelvo
