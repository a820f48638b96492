/*
 * Supplies the default behaviour of a state and forwards its requests to the stack. The stack only
 * queues them, so a state may ask for its own removal in the middle of handleEvent or update.
 */
#include "framework/State.hpp"

#include "framework/StateStack.hpp"

#include <SFML/Window/Event.hpp>

namespace quelvo
{

State::State(StateStack& stack, Context& context) : mStack(&stack), mContext(&context) {}

bool State::handleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        requestStackClear();
    return false;
}

std::size_t State::quietSteps(const sf::Time&) const
{
    return 0;
}

bool State::updateQuiet(const sf::Time&)
{
    return false;
}

void State::requestStackPush(std::string stateName)
{
    mStack->pushState(stateName);
}

void State::requestStackPop()
{
    mStack->popState();
}

void State::requestStackClear()
{
    mStack->clearStates();
}

bool State::isActiveState() const
{
    // isActive only compares addresses, so the const_cast leads to no change of this state.
    return mStack->isActive(const_cast<State*>(this));
}

Context& State::getContext() const
{
    return *mContext;
}

} // namespace quelvo
