/*
 * Runs the live states, with events and updates going from the top down and drawing from the
 * bottom up. pushState, popState and clearStates only append to mPendingList; update applies that
 * list after its walk, so the iterators over mStack stay valid while states run. updateQuiet
 * applies no changes, which is why quietSteps gives 0 while one waits. States are built by name
 * from a factory map that all stacks share.
 */
#include "framework/StateStack.hpp"

#include <algorithm>
#include <stdexcept>

namespace quelvo
{

StateStack::PendingChange::PendingChange(Action action, const std::string& stateName)
    : action(action), stateName(stateName)
{
}

StateStack::StateStack(Context& context) : mContext(context) {}

StateStack::~StateStack()
{
    // A vector promises no order for destroying its elements, so the loop fixes it as bottom
    // first.
    for (auto& state : mStack)
        state.reset();
}

std::map<std::string, StateStack::Factory>& StateStack::getFactoryMap()
{
    // Function-local so that registrations from other units' static
    // initialisers always find it constructed.
    static std::map<std::string, Factory> factoryMap;
    return factoryMap;
}

void StateStack::handleEvent(const sf::Event& event)
{
    for (auto it = mStack.rbegin(); it != mStack.rend(); ++it)
    {
        if (!(*it)->handleEvent(event))
            break;
    }
}

void StateStack::update(const sf::Time& dt)
{
    for (auto it = mStack.rbegin(); it != mStack.rend(); ++it)
    {
        if (!(*it)->update(dt))
            break;
    }
    applyPendingChanges();
}

std::size_t StateStack::quietSteps(const sf::Time& dt) const
{
    if (mStack.empty() || !mPendingList.empty())
        return 0;
    // Takes the minimum over the whole stack, including states that one above might keep from
    // updating: states allowing 5 and 2 steps give 2.
    std::size_t steps = mStack.front()->quietSteps(dt);
    for (const auto& state : mStack)
        steps = std::min(steps, state->quietSteps(dt));
    return steps;
}

void StateStack::updateQuiet(const sf::Time& dt)
{
    for (auto it = mStack.rbegin(); it != mStack.rend(); ++it)
    {
        if (!(*it)->updateQuiet(dt))
            break;
    }
}

void StateStack::draw()
{
    for (auto& state : mStack)
        state->draw();
}

void StateStack::pushState(const std::string& stateName)
{
    mPendingList.emplace_back(Action::Push, stateName);
}

void StateStack::popState()
{
    mPendingList.emplace_back(Action::Pop);
}

void StateStack::clearStates()
{
    mPendingList.emplace_back(Action::Clear);
}

bool StateStack::isEmpty() const
{
    return mStack.empty();
}

bool StateStack::isActive(State* state) const
{
    return !mStack.empty() && mStack.back().get() == state;
}

std::unique_ptr<State> StateStack::createState(const std::string& stateName)
{
    auto& factories = getFactoryMap();
    const auto found = factories.find(stateName);
    if (found == factories.end())
        throw std::runtime_error("StateStack::createState - No state registered as " + stateName);
    return found->second(*this, mContext);
}

void StateStack::applyPendingChanges()
{
    // Taken out first: a request made by a constructor, destructor or hook
    // while these are applied lands in the fresh list for the next update.
    std::vector<PendingChange> changes;
    changes.swap(mPendingList);

    for (const PendingChange& change : changes)
    {
        switch (change.action)
        {
        case Action::Push:
            // The old top is told before createState runs, so its onObscure comes ahead of the new
            // state's constructor.
            if (!mStack.empty())
                mStack.back()->onObscure();
            // The state is on the stack before onStart, so isActiveState is true there, though not
            // yet in its constructor.
            mStack.push_back(createState(change.stateName));
            mStack.back()->onStart();
            break;

        case Action::Pop:
            if (mStack.empty())
                break;
            mStack.back()->onStop();
            mStack.pop_back();
            if (!mStack.empty())
                mStack.back()->onReveal();
            break;

        case Action::Clear:
            // Each state gets its onStop while all of them still exist; the first is destroyed
            // only after the last hook has returned.
            for (auto& state : mStack)
                state->onStop();
            for (auto& state : mStack)
                state.reset();
            mStack.clear();
            break;
        }
    }
}

} // namespace quelvo
