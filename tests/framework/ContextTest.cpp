/*
 * Checks how a Context owns the objects attached to it, by logging their construction, hooks and
 * destruction and comparing the order. Attached objects get their events and updates through the
 * context. The order at its end matters: the objects are destroyed first, and then the settings go
 * to the JSON file named in the constructor.
 */
#include "framework/Context.hpp"
#include "support/Settings.hpp"
#include "support/TestSupport.hpp"

#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using quelvo::Context;
using quelvo::ContextObject;
using quelvo::test::TempDir;

namespace
{

// Shared by every Service, so the test clears it before each stretch it wants to compare.
std::vector<std::string> gLog;

class Service : public ContextObject
{
public:
    explicit Service(int id) : mId(id) { gLog.push_back("ctor " + std::to_string(mId)); }
    ~Service() override { gLog.push_back("dtor " + std::to_string(mId)); }
    void handleEvent(const sf::Event&) override { gLog.push_back("event " + std::to_string(mId)); }
    void preUpdate(const sf::Time&) override { gLog.push_back("pre " + std::to_string(mId)); }
    void postUpdate(const sf::Time&) override { gLog.push_back("post " + std::to_string(mId)); }

private:
    int mId;
};

class Failing : public ContextObject
{
public:
    // A constructor that throws leaves no object behind, so there is nothing new for the context
    // to hold.
    Failing() { throw std::runtime_error("no"); }
};

// Keeps the hooks of the base, which do nothing.
class Quiet : public ContextObject
{
};

} // namespace

TEST(Context, AttachReplacesTheOldObjectBeforeBuildingTheNew)
{
    TempDir dir;
    gLog.clear();
    {
        Context context(dir.file("config.json"));
        context.attach<Service>(1);
        context.attach<Service>(2);
        EXPECT_EQ(gLog, (std::vector<std::string>{"ctor 1", "dtor 1", "ctor 2"}));

        gLog.clear();
        sf::Event event{};
        context.handleEvent(event);
        context.preUpdate(quelvo::test::scStep);
        context.postUpdate(quelvo::test::scStep);
        EXPECT_EQ(gLog, (std::vector<std::string>{"event 2", "pre 2", "post 2"}));

        gLog.clear();
        EXPECT_THROW(context.attach<Failing>(), std::runtime_error);
        context.attach<Quiet>();
        context.preUpdate(quelvo::test::scStep);
        // Quiet adds no line, and no "dtor 2" appears: neither the failed attach nor one of
        // another type disturbs Service 2.
        EXPECT_EQ(gLog, (std::vector<std::string>{"pre 2"}));
        // Emptied so that the log after the block holds only what the end of the context causes.
        gLog.clear();
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{"dtor 2"}));
    EXPECT_TRUE(dir.exists("config.json")) << "the settings are written when the context goes";
}

TEST(Context, ObjectsGoBeforeTheSettingsAreWritten)
{
    // An object that stores a value while being destroyed must see it reach
    // the file: the settings document is written last.
    struct Writer : ContextObject
    {
        explicit Writer(Context& c) : context(c) {}
        ~Writer() override { context.config.set<int>("/written", 1); }
        Context& context;
    };
    TempDir dir;
    {
        Context context(dir.file("config.json"));
        context.attach<Writer>(context);
    }
    EXPECT_EQ(dir.read("config.json"), "{\n  \"written\": 1\n}\n");
}
