/*
 * Drives a StateStack with states that log every call made to them, then compares the log with the
 * expected sequence. Pushes, pops and clears are only queued; an update first runs the states from
 * the top down and then applies the queue in order, which is why each test makes requests, calls
 * step and reads the log. The script that holds the log and the hooks is reached through a global
 * pointer, set by the fixture before any state is made.
 */
#include "framework/StateStack.hpp"
#include "framework/Context.hpp"
#include "support/Settings.hpp"
#include "support/TestSupport.hpp"

#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using quelvo::Context;
using quelvo::State;
using quelvo::StateStack;
using quelvo::test::TempDir;

namespace
{

// What the recorded states do, set by each test before it drives the stack.
struct Script
{
    // Entries are the state's letter and the call, such as "A:update".
    std::vector<std::string> log;
    // Hooks are keyed by that letter and run after the call has been logged.
    std::map<std::string, std::function<void(State&)>> onUpdate;
    std::map<std::string, std::function<void(State&)>> onEvent;
    std::map<std::string, std::function<void(State&)>> onConstruct;
    // A state without an entry counts as false and so stops the walk down.
    std::map<std::string, bool> passUpdateDown;
    std::map<std::string, bool> passEventDown;
};

// The stack builds states from a name and hands them only itself and the context, so a script
// cannot be passed in. It must be set before a state is built and stay valid until the last one is
// destroyed.
Script* gScript = nullptr;

// A state that writes every call into the script's log, named after the
// registration it was made by.
template <char Name> class Recorder : public State
{
public:
    Recorder(StateStack& stack, Context& context) : State(stack, context)
    {
        record("ctor");
        if (auto it = gScript->onConstruct.find(name()); it != gScript->onConstruct.end())
            it->second(*this);
    }
    ~Recorder() override { record("dtor"); }

    bool handleEvent(const sf::Event& event) override
    {
        record("event");
        // passEventDown counts only when a hook is set. Without one the event goes to
        // State::handleEvent, so the tests can see the default behaviour.
        if (auto it = gScript->onEvent.find(name()); it != gScript->onEvent.end())
        {
            it->second(*this);
            return gScript->passEventDown[name()];
        }
        return State::handleEvent(event);
    }
    bool update(const sf::Time&) override
    {
        record("update");
        if (auto it = gScript->onUpdate.find(name()); it != gScript->onUpdate.end())
            it->second(*this);
        return gScript->passUpdateDown[name()];
    }
    void draw() override { record("draw"); }
    void onStart() override { record("start"); }
    void onStop() override { record("stop"); }
    void onObscure() override { record("obscure"); }
    void onReveal() override { record("reveal"); }

    using State::isActiveState;
    using State::requestStackClear;
    using State::requestStackPop;
    using State::requestStackPush;

private:
    static std::string name() { return std::string(1, Name); }
    void record(const std::string& what) { gScript->log.push_back(name() + ":" + what); }
};

// Its constructor always throws, to show what a failed push leaves behind.
class ThrowingState : public State
{
public:
    ThrowingState(StateStack& stack, Context& context) : State(stack, context)
    {
        throw std::runtime_error("cannot build");
    }
    bool update(const sf::Time&) override { return false; }
    void draw() override {}
};

using A = Recorder<'A'>;
using B = Recorder<'B'>;
using C = Recorder<'C'>;

// The cast is unchecked, so T must match the letter the hook is registered under. It is needed
// because the request methods are made public on Recorder, not on State.
template <typename T> T& as(State& state)
{
    return static_cast<T&>(state);
}

class StateStackTest : public testing::Test
{
protected:
    // Registrations are static and outlive a test, so each fixture puts the usual names back.
    StateStackTest() : context(dir.file("config.json")), stack(context)
    {
        gScript = &script;
        StateStack::registerState<A>("A");
        StateStack::registerState<B>("B");
        StateStack::registerState<C>("C");
        StateStack::registerState<ThrowingState>("Throwing");
    }

    std::vector<std::string> takeLog()
    {
        // The content of a vector that was moved from is unspecified, hence the explicit clear.
        auto log = std::move(script.log);
        script.log.clear();
        return log;
    }

    void step() { stack.update(quelvo::test::scStep); }

    // All pushes are applied by a single step, and the log is emptied so that a test sees only its
    // own calls.
    void pushAll(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            stack.pushState(name);
        step();
        takeLog();
    }

    // The order of these members matters. The context needs dir for its file, and members are
    // destroyed in reverse, so the stack goes first and its states can still write "dtor" into a
    // living script.
    TempDir dir;
    Script script;
    Context context;
    StateStack stack;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(StateStackTest, PushAndPopNotifyInOrder)
{
    stack.pushState("A");
    EXPECT_TRUE(script.log.empty()) << "requests are deferred";
    step();
    EXPECT_EQ(takeLog(), (Log{"A:ctor", "A:start"})) << "no obscure on an empty stack";

    stack.pushState("B");
    step();
    // A is updated while it is still on top, and it hears "obscure" before B is even constructed.
    EXPECT_EQ(takeLog(), (Log{"A:update", "A:obscure", "B:ctor", "B:start"}));

    stack.popState();
    step();
    EXPECT_EQ(takeLog(), (Log{"B:update", "B:stop", "B:dtor", "A:reveal"}));

    stack.popState();
    step();
    EXPECT_EQ(takeLog(), (Log{"A:update", "A:stop", "A:dtor"})) << "no reveal on an empty stack";
    EXPECT_TRUE(stack.isEmpty());

    stack.popState();
    step();
    EXPECT_TRUE(takeLog().empty()) << "a Pop on an empty stack does nothing";
}

TEST_F(StateStackTest, ClearStopsEveryStateBeforeDestroyingAny)
{
    pushAll({"A", "B", "C"});
    stack.clearStates();
    step();
    // C alone is updated, as it passes nothing down. Then two full passes run from the bottom up:
    // every stop, then every destructor.
    EXPECT_EQ(takeLog(),
              (Log{"C:update", "A:stop", "B:stop", "C:stop", "A:dtor", "B:dtor", "C:dtor"}));
    EXPECT_TRUE(stack.isEmpty());
}

TEST_F(StateStackTest, SeveralRequestsApplyInOrderInOneUpdate)
{
    pushAll({"A"});
    script.onUpdate["A"] = [](State& s)
    {
        as<A>(s).requestStackPop();
        as<A>(s).requestStackPush("B");
        as<A>(s).requestStackPush("C");
    };
    step();
    // Each request is completed before the next one begins, so B is started and then obscured by C
    // without having had an update.
    EXPECT_EQ(takeLog(), (Log{"A:update", "A:stop", "A:dtor", "B:ctor", "B:start", "B:obscure",
                              "C:ctor", "C:start"}));
}

TEST_F(StateStackTest, RequestFromAnEventAppliesAfterThatStepsUpdate)
{
    pushAll({"A", "B"});
    script.onEvent["B"] = [](State& s) { as<B>(s).requestStackPop(); };
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    stack.handleEvent(event);
    EXPECT_EQ(takeLog(), (Log{"B:event"}));
    step();
    EXPECT_EQ(takeLog(), (Log{"B:update", "B:stop", "B:dtor", "A:reveal"}));
}

TEST_F(StateStackTest, UpdatesAndEventsWalkDownWhileStatesPassThem)
{
    pushAll({"A", "B", "C"});
    script.passUpdateDown["C"] = true;
    step();
    EXPECT_EQ(takeLog(), (Log{"C:update", "B:update"}));

    // This empty hook is needed for passEventDown to be used. B has no hook and falls back to the
    // default, which is why A does not get the event.
    script.onEvent["C"] = [](State&) {};
    script.passEventDown["C"] = true;
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    stack.handleEvent(event);
    EXPECT_EQ(takeLog(), (Log{"C:event", "B:event"}));

    // Drawing runs from the bottom up through all the states, whatever they pass down, so upper
    // states paint over lower ones.
    stack.draw();
    EXPECT_EQ(takeLog(), (Log{"A:draw", "B:draw", "C:draw"}));
}

TEST_F(StateStackTest, DefaultEventHandlingClearsOnClosedOnly)
{
    pushAll({"A", "B"});
    sf::Event event{};
    event.type = sf::Event::LostFocus;
    stack.handleEvent(event);
    step();
    EXPECT_FALSE(stack.isEmpty());
    takeLog();

    event.type = sf::Event::Closed;
    stack.handleEvent(event);
    EXPECT_EQ(takeLog(), (Log{"B:event"})) << "the default passes nothing down";
    step();
    EXPECT_TRUE(stack.isEmpty());
}

TEST_F(StateStackTest, RequestsMadeWhileApplyingWaitForTheNextUpdate)
{
    // The request comes from B's constructor, while the queue is being applied. C must appear only
    // in the second step.
    script.onConstruct["B"] = [](State& s) { as<B>(s).requestStackPush("C"); };
    pushAll({"A"});
    stack.pushState("B");
    step();
    EXPECT_EQ(takeLog(), (Log{"A:update", "A:obscure", "B:ctor", "B:start"}));
    step();
    EXPECT_EQ(takeLog(), (Log{"B:update", "B:obscure", "C:ctor", "C:start"}));
}

TEST_F(StateStackTest, ThrowingConstructorKeepsTheStack)
{
    pushAll({"A"});
    stack.pushState("Throwing");
    EXPECT_THROW(step(), std::runtime_error);
    // A was obscured before the constructor threw, and no reveal follows. The next step shows only
    // A's update, so the failed push is not tried again.
    EXPECT_EQ(takeLog(), (Log{"A:update", "A:obscure"}));
    step();
    EXPECT_EQ(takeLog(), (Log{"A:update"})) << "the state below is still there";
}

TEST_F(StateStackTest, UnregisteredNameNamesTheState)
{
    // The name is not checked here; an unknown one raises its error in the update that applies it.
    stack.pushState("Nowhere");
    try
    {
        step();
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "StateStack::createState - No state registered as Nowhere");
    }
}

TEST_F(StateStackTest, RegisteringTwiceReplacesTheFactory)
{
    // Replaces the factory for every stack, since the registry is shared; the last line undoes it.
    StateStack::registerState<B>("A");
    stack.pushState("A");
    step();
    EXPECT_EQ(takeLog(), (Log{"B:ctor", "B:start"}));
    StateStack::registerState<A>("A");
}

TEST_F(StateStackTest, OnlyTheTopIsActive)
{
    pushAll({"A", "B"});
    // Both flags start with the opposite of the expected value, so a hook that is not called fails
    // the test.
    bool aActive = true;
    bool bActive = false;
    script.onUpdate["B"] = [&](State& s) { bActive = as<B>(s).isActiveState(); };
    script.passUpdateDown["B"] = true;
    script.onUpdate["A"] = [&](State& s) { aActive = as<A>(s).isActiveState(); };
    step();
    EXPECT_TRUE(bActive);
    EXPECT_FALSE(aActive);
}

TEST_F(StateStackTest, DestroyingTheStackSkipsStopAndPendingChanges)
{
    {
        Context otherContext(dir.file("other.json"));
        StateStack other(otherContext);
        other.pushState("A");
        other.pushState("B");
        other.update(quelvo::test::scStep);
        takeLog();
        // This push is still queued when the stack is destroyed, so C must not even be
        // constructed.
        other.pushState("C");
    }
    EXPECT_EQ(takeLog(), (Log{"A:dtor", "B:dtor"}));
}
