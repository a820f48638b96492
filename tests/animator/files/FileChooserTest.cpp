/*
 * Checks how a file dialog program is picked, called and read, without starting one. `choose` gets
 * the environment and a test for existing programs as callbacks and returns a `Command`, whose
 * kind tells which program it is and whose arguments begin with the program's path. After the run,
 * `parseAnswer` turns that kind, the output and the exit status into a path or nothing.
 */
#include "animator/files/FileChooser.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace quelvo;
using namespace quelvo::fileChooser;

namespace
{

// Feeds `choose` from plain containers, so a test sees only the variables and programs it lists.
// Without a request, the default one has neither a folder nor a window.
Command chooseIn(const std::map<std::string, std::string>& variables,
                 const std::set<std::string>& programs, const Request& request = {})
{
    return choose(
        [&](const std::string& name) -> std::optional<std::string>
        {
            const auto found = variables.find(name);
            return found == variables.end() ? std::nullopt
                                            : std::optional<std::string>(found->second);
        },
        [&](const std::string& path) { return programs.count(path) > 0; }, request);
}

} // namespace

TEST(FileChooser, TheDesktopsChooserIsFoundOnPathOrNoneIsUsed)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> variables;
        std::set<std::string> programs;
        Kind kind;
        const char* program;
    };
    const std::map<std::string, std::string> x11 = {{"DISPLAY", ":3"},
                                                    {"PATH", "/opt/bin:/usr/bin"}};
    // Takes the map by value and changes the copy, so `x11` stays the same for the other cases.
    auto with = [](std::map<std::string, std::string> base, const std::string& name,
                   const std::string& value)
    {
        base[name] = value;
        return base;
    };
    // The search needs a display and a PATH, and goes through the directories in order. Zenity is
    // preferred unless the desktop is KDE. An empty PATH entry means the working directory, so
    // `/opt/bin::/usr/bin` tries `./zenity` before `/usr/bin/zenity`, and an entry ending in a
    // slash does not get a second one.
    for (const Case& c : std::vector<Case>{
             {"zenity in the second directory",
              x11,
              {"/usr/bin/zenity"},
              Kind::Zenity,
              "/usr/bin/zenity"},
             {"the first directory wins",
              x11,
              {"/opt/bin/zenity", "/usr/bin/zenity"},
              Kind::Zenity,
              "/opt/bin/zenity"},
             {"kdialog alone", x11, {"/usr/bin/kdialog"}, Kind::Kdialog, "/usr/bin/kdialog"},
             {"zenity before kdialog",
              x11,
              {"/usr/bin/kdialog", "/usr/bin/zenity"},
              Kind::Zenity,
              "/usr/bin/zenity"},
             {"kdialog first on KDE",
              with(x11, "XDG_CURRENT_DESKTOP", "KDE"),
              {"/usr/bin/kdialog", "/usr/bin/zenity"},
              Kind::Kdialog,
              "/usr/bin/kdialog"},
             {"neither", x11, {"/usr/bin/gimp"}, Kind::None, ""},
             {"no display", {{"PATH", "/usr/bin"}}, {"/usr/bin/zenity"}, Kind::None, ""},
             {"an empty display", with(x11, "DISPLAY", ""), {"/usr/bin/zenity"}, Kind::None, ""},
             {"Wayland only",
              {{"WAYLAND_DISPLAY", "wayland-0"}, {"PATH", "/usr/bin"}},
              {"/usr/bin/zenity"},
              Kind::Zenity,
              "/usr/bin/zenity"},
             {"no PATH", {{"DISPLAY", ":0"}}, {"/usr/bin/zenity"}, Kind::None, ""},
             {"an empty entry is the working directory",
              with(x11, "PATH", "/opt/bin::/usr/bin"),
              {"./zenity", "/usr/bin/zenity"},
              Kind::Zenity,
              "./zenity"},
             {"a trailing separator",
              with(x11, "PATH", "/opt/bin/"),
              {"/opt/bin/zenity"},
              Kind::Zenity,
              "/opt/bin/zenity"},
         })
    {
        SCOPED_TRACE(c.name);
        const Command command = chooseIn(c.variables, c.programs);
        EXPECT_EQ(command.kind, c.kind);
        if (c.kind == Kind::None)
        {
            EXPECT_TRUE(command.arguments.empty());
        }
        else
        {
            // The program is the first argument, with its full path. `at` throws on an empty list,
            // so a missing command fails the test instead of reading past the end.
            EXPECT_EQ(command.arguments.at(0), c.program);
        }
    }
}

TEST(FileChooser, EachChooserStartsInTheFolderAndBelongsToTheWindow)
{
    const std::map<std::string, std::string> x11 = {{"DISPLAY", ":3"}, {"PATH", "/usr/bin"}};
    // Zenity takes each option and its value as one argument joined by an equals sign, whereas
    // kdialog, below, takes the value as the argument after the option.
    const Command zenity = chooseIn(x11, {"/usr/bin/zenity"}, {"/home/ann/sheets", 4242});
    const std::vector<std::string>& z = zenity.arguments;
    EXPECT_EQ(z.at(1), "--file-selection");
    EXPECT_NE(std::find(z.begin(), z.end(), "--filename=/home/ann/sheets/"), z.end())
        << "a trailing separator opens the folder itself";
    EXPECT_NE(std::find(z.begin(), z.end(), "--attach=4242"), z.end());

    const Command kdialog = chooseIn(x11, {"/usr/bin/kdialog"}, {"/home/ann/sheets", 4242});
    const std::vector<std::string>& k = kdialog.arguments;
    const auto open = std::find(k.begin(), k.end(), "--getopenfilename");
    ASSERT_NE(open, k.end());
    // The value is read from the next place in the list, so there must be one.
    ASSERT_NE(open + 1, k.end());
    EXPECT_EQ(*(open + 1), "/home/ann/sheets");
    const auto attach = std::find(k.begin(), k.end(), "--attach");
    ASSERT_NE(attach, k.end());
    EXPECT_EQ(*(attach + 1), "4242");

    const Command bare = chooseIn(x11, {"/usr/bin/zenity"});
    for (const std::string& argument : bare.arguments)
    {
        // `rfind` from position 0 can only match at the start, so this rejects the option with or
        // without a value behind it. With no folder and no window, the options must be left out,
        // not passed empty.
        EXPECT_EQ(argument.rfind("--filename", 0), std::string::npos) << argument;
        EXPECT_EQ(argument.rfind("--attach", 0), std::string::npos) << argument;
    }
}

TEST(FileChooser, TheAnswerIsTheFirstLineOfASuccessfulRun)
{
    struct Case
    {
        Kind kind;
        std::string output;
        int status;
        std::optional<std::string> path;
    };
    // Only exit status 0 counts, so a path printed before a cancel or a kill (-1 here) is ignored.
    // The answer ends at the first line break, or at the end of the output if there is none, and a
    // carriage return before the break is cut off: `/a/b.png\r\n` gives `/a/b.png`. Spaces inside
    // the path stay. An empty first line is no answer even on success, and neither is any output
    // when no chooser was run.
    for (const Case& c : std::vector<Case>{
             {Kind::Zenity, "/home/ann/hero.png\n", 0, "/home/ann/hero.png"},
             {Kind::Kdialog, "/home/ann/my sheets.zip\n", 0, "/home/ann/my sheets.zip"},
             {Kind::Zenity, "/no/line/end", 0, "/no/line/end"},
             {Kind::Zenity, "/a/b.png\r\n", 0, "/a/b.png"},
             {Kind::Zenity, "/first.png\n/second.png\n", 0, "/first.png"},
             {Kind::Zenity, "", 1, std::nullopt},
             {Kind::Zenity, "/half/chosen.png\n", 1, std::nullopt},
             {Kind::Kdialog, "", 0, std::nullopt},
             {Kind::Kdialog, "\n", 0, std::nullopt},
             {Kind::Zenity, "/killed.png\n", -1, std::nullopt},
             {Kind::None, "/anything\n", 0, std::nullopt},
         })
    {
        SCOPED_TRACE(c.output + " / " + std::to_string(c.status));
        EXPECT_EQ(parseAnswer(c.kind, c.output, c.status), c.path);
    }
}
