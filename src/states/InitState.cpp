#include "states/InitState.hpp"

#include "animator/model/AnimatorSettings.hpp"
#include "framework/Context.hpp"
#include "framework/ImGuiWrapper.hpp"
#include "framework/SoundDevice.hpp"
#include "framework/StateStack.hpp"
#include "framework/Warning.hpp"

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Window/Event.hpp>

#include <stdexcept>

namespace quelvo
{

/// The two jingles and the one source that plays them in turn. Building it
/// opens the sound device.
struct LogoSound
{
    sf::SoundBuffer loading;
    sf::SoundBuffer engine;
    sf::Sound sound;
};

namespace
{

const bool scInitStateRegistered = []
{
    StateStack::registerState<InitState>("InitState");
    return true;
}();

// Centres the caption's text horizontally on its position, top edge on it.
void centreCaption(sf::Text& caption)
{
    const sf::FloatRect bounds = caption.getLocalBounds();
    caption.setOrigin((bounds.left + bounds.width) * 0.5f, 0.f);
}

} // namespace

InitState::InitState(StateStack& stack, Context& context)
    : State(stack, context), mPhase(0), mStudioLogo(), mEngineLogo(), mLogo(), mSound(), mFont(),
      mCaption(), mElapsed(sf::Time::Zero), mCloseRequested(false)
{
    initConfigDefaults();
    createContextObjects();
    if (getContext().config.get<bool>(AnimatorSettings::scSkipLogosKey))
        mPhase = 3;
    else
        loadResources();
}

InitState::~InitState() = default;

void InitState::initConfigDefaults()
{
    JsonFileWrapper& config = getContext().config;
    try
    {
        AnimatorSettings::applyDefaults(config);
    }
    catch (const nlohmann::json::exception& error)
    {
        // The report must say which file holds the value to mend.
        throw std::runtime_error(config.getFilePath() + ": " + error.what());
    }
}

void InitState::createContextObjects()
{
    Context& context = getContext();
    const ImGuiWrapper& ui = context.attach<ImGuiWrapper>(context.window, &context.frames);
    if (!ui.styleNote().empty())
        context.notes.push_back(ui.styleNote());
}

void InitState::loadResources()
{
    const sf::Vector2u windowSize = getContext().window.getSize();
    const float width = static_cast<float>(windowSize.x);
    const float height = static_cast<float>(windowSize.y);

    mStudioLogo.loadFromFile("textures/quelvo.png");
    mEngineLogo.loadFromFile("textures/ostrel.png");
    mFont.loadFromFile("fonts/Jupiter.ttf");
    mSound = makeWithSoundDevice<LogoSound>();
    if (mSound)
    {
        mSound->loading.loadFromFile("audio/sfx/loading.wav");
        mSound->engine.loadFromFile("audio/sfx/ostrel.wav");
        mSound->sound.setBuffer(mSound->loading);
    }
    else
    {
        warn("Murvane - no sound device: the logos play silently");
    }

    mLogo.setTexture(mStudioLogo, true);
    const sf::Vector2u logoSize = mStudioLogo.getSize();
    mLogo.setOrigin(static_cast<float>(logoSize.x) * 0.5f, static_cast<float>(logoSize.y) * 0.5f);
    mLogo.setPosition(width * 0.5f, height * 0.5f);

    mCaption.setString("Quelvo Studios");
    mCaption.setFont(mFont);
    mCaption.setFillColor(sf::Color::White);
    centreCaption(mCaption);
    const sf::FloatRect logoBounds = mLogo.getGlobalBounds();
    mCaption.setPosition(width * 0.5f, logoBounds.top + logoBounds.height);
}

bool InitState::handleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCloseRequested = true;
    // Escape or a click skips the rest of the logos: the next update hands
    // over as the end of the sequence does.
    const bool skip =
        (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape) ||
        event.type == sf::Event::MouseButtonPressed;
    if (skip && mPhase < 3)
    {
        mPhase = 3;
        if (mSound)
            mSound->sound.stop();
    }
    return State::handleEvent(event);
}

bool InitState::update(const sf::Time& dt)
{
    // A close in the step of the hand-over: the queued Clear is applied
    // before the hand-over's Pop and Push, which would bring the animator
    // up on an emptied stack and lose the close.
    if (mCloseRequested)
        return false;

    mElapsed += dt;
    switch (mPhase)
    {
    case 0:
        if (mElapsed.asSeconds() >= 1.f)
        {
            mPhase = 1;
            mElapsed = sf::Time::Zero;
            if (mSound)
                mSound->sound.play();
            getContext().frames.requestFrames();
        }
        break;

    case 1:
        if (mElapsed >= sf::seconds(2.f))
        {
            mPhase = 2;
            mElapsed = sf::Time::Zero;
            // The engine logo is shown through the studio logo's rectangle,
            // origin and position: both images have the same size.
            mLogo.setTexture(mEngineLogo, false);
            mCaption.setString("Powered by Ostrel");
            centreCaption(mCaption);
            if (mSound)
            {
                mSound->sound.setBuffer(mSound->engine);
                mSound->sound.play();
            }
            getContext().frames.requestFrames();
        }
        break;

    case 2:
        if (mElapsed >= sf::seconds(2.f))
        {
            mPhase = 3;
            getContext().frames.requestFrames();
        }
        break;

    default:
        getContext().config.set<bool>(AnimatorSettings::scSkipLogosKey, true);
        requestStackPop();
        requestStackPush("MenuState");
        break;
    }
    return false;
}

void InitState::draw()
{
    if (mPhase == 1 || mPhase == 2)
    {
        sf::RenderWindow& window = getContext().window;
        window.draw(mLogo);
        window.draw(mCaption);
    }
}

} // namespace quelvo
