/*
 * Checks the decisions around the desktop portal's file dialog without talking to a bus: which bus
 * address to use, how the window and the request are named, whether the portal can be reached, and
 * what its response means. The environment and the sockets come in as callbacks, here backed by a
 * map and a set, so the results do not depend on the machine running the tests.
 */
#include "animator/files/DesktopPortal.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace quelvo;
using namespace quelvo::desktopPortal;

TEST(DesktopPortal, TheSessionBusIsTheNamedOneElseTheUsersSocketAndNeededADisplay)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> variables;
        std::set<std::string> sockets;
        std::optional<std::string> address;
    };
    const std::string named = "unix:path=/tmp/dbus-x1,guid=00ff";
    // A named address is taken without looking for a socket, as the first case has none. The
    // runtime directory may end in a slash, which is not doubled. Without that directory `/bus`
    // must not be tried, even though it exists in the "no bus at all" case.
    for (const Case& c : std::vector<Case>{
             {"the named bus", {{"DISPLAY", ":3"}, {"DBUS_SESSION_BUS_ADDRESS", named}}, {}, named},
             {"the named bus before the socket",
              {{"DISPLAY", ":3"}, {"DBUS_SESSION_BUS_ADDRESS", named}, {"XDG_RUNTIME_DIR", "/r"}},
              {"/r/bus"},
              named},
             {"the user's socket",
              {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/7/"}},
              {"/run/user/7/bus"},
              "unix:path=/run/user/7/bus"},
             {"an empty name is none",
              {{"DISPLAY", ":3"}, {"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", "/r"}},
              {"/r/bus"},
              "unix:path=/r/bus"},
             {"no socket there", {{"DISPLAY", ":3"}, {"XDG_RUNTIME_DIR", "/r"}}, {}, std::nullopt},
             {"no bus at all", {{"DISPLAY", ":3"}}, {"/bus"}, std::nullopt},
             {"no display to show a dialog on",
              {{"DISPLAY", ""}, {"DBUS_SESSION_BUS_ADDRESS", named}},
              {},
              std::nullopt},
         })
    {
        const std::optional<std::string> address = sessionBusAddress(
            [&](const std::string& name) -> std::optional<std::string>
            {
                // An unset variable gives nullopt while an empty one gives an empty string; the
                // cases expect both to count as missing.
                const auto found = c.variables.find(name);
                return found == c.variables.end() ? std::nullopt
                                                  : std::optional<std::string>(found->second);
            },
            [&](const std::string& path) { return c.sockets.count(path) > 0; });
        EXPECT_EQ(address, c.address) << c.name;
    }
}

TEST(DesktopPortal, TheParentWindowAndTheRequestPathAreNamedAsThePortalNamesThem)
{
    EXPECT_EQ(parentWindow(0x2a00007), "x11:2a00007");
    EXPECT_EQ(parentWindow(0), "") << "no parent";
    // The path drops the leading colon of the unique name and turns its dots into underscores,
    // since a D-Bus object path allows neither. The token follows as the last element.
    EXPECT_EQ(requestPath(":1.42", "murvane_open"),
              "/org/freedesktop/portal/desktop/request/1_42/murvane_open");
    EXPECT_EQ(requestPath(":1.4.2", "t"), "/org/freedesktop/portal/desktop/request/1_4_2/t");
    EXPECT_EQ(requestPath("org.example.Name", "t"), "") << "only a unique name has a request";
    EXPECT_EQ(requestPath(":", "t"), "");
    EXPECT_EQ(requestPath(":1.42", ""), "");
}

TEST(DesktopPortal, ThePortalIsThereWhenOwnedOrStartedOnDemand)
{
    EXPECT_TRUE(isReachable(true, {}));
    EXPECT_TRUE(isReachable(false, {"org.freedesktop.DBus", scName}));
    // The name must match in full; one that merely begins with it is another service.
    EXPECT_FALSE(isReachable(false, {"org.freedesktop.DBus", "org.freedesktop.portal.Desktop2"}));
}

TEST(DesktopPortal, AResponseIsAChosenLocalFileACancelOrAFailure)
{
    using Outcome = Answer::Outcome;
    struct Case
    {
        const char* name;
        unsigned response;
        std::vector<std::string> uris;
        Outcome outcome;
        const char* path;
    };
    // Response 0 is success, 1 a cancel and anything else here a failure, and the list counts only
    // on success. Escapes are decoded once: in `m%202%25.zip`, `%20` is a space, the 2 stands for
    // itself and `%25` is a percent sign. A `file` URI with a host, such as `far`, is not local
    // and is passed over like an `https` one.
    for (const Case& c : std::vector<Case>{
             {"a file",
              0,
              {"file:///home/a/sheets/walk.png"},
              Outcome::Chosen,
              "/home/a/sheets/walk.png"},
             {"escaped", 0, {"file:///tmp/m%202%25.zip"}, Outcome::Chosen, "/tmp/m 2%.zip"},
             {"the first local one",
              0,
              {"https://example.org/a.png", "file:///b/c.png", "file:///d.png"},
              Outcome::Chosen,
              "/b/c.png"},
             {"cancelled", 1, {}, Outcome::Cancelled, ""},
             {"cancelled, whatever it lists", 1, {"file:///b/c.png"}, Outcome::Cancelled, ""},
             {"ended otherwise", 2, {"file:///b/c.png"}, Outcome::Failed, ""},
             {"success without a file", 0, {}, Outcome::Failed, ""},
             {"another machine's file", 0, {"file://far/b/c.png"}, Outcome::Failed, ""},
         })
    {
        const Answer answer = answerOf(c.response, c.uris);
        EXPECT_EQ(answer.outcome, c.outcome) << c.name;
        EXPECT_EQ(answer.path, c.path) << c.name;
    }
}
