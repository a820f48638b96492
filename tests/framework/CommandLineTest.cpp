#include "framework/CommandLine.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quelvo
{
namespace
{

using Action = CommandLine::Action;

struct ParseCase
{
    const char* name;
    std::vector<std::string> words;
    Action action;
    bool hasPath;
    std::string path;
    std::string refusal;
};

void PrintTo(const ParseCase& row, std::ostream* out)
{
    *out << row.name;
}

class CommandLineParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(CommandLineParse, DecidesAsTheTableSays)
{
    const ParseCase& row = GetParam();
    const CommandLine line = CommandLine::parse(row.words);
    EXPECT_EQ(line.action, row.action);
    EXPECT_EQ(line.hasPath, row.hasPath);
    EXPECT_EQ(line.path, row.path);
    EXPECT_EQ(line.refusal, row.refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineParse,
    testing::Values(
        ParseCase{"Nothing", {}, Action::Run, false, "", ""},
        ParseCase{"Folder", {"sheets"}, Action::Run, true, "sheets", ""},
        ParseCase{
            "PathWithSpaces", {"my sheets/hero.png"}, Action::Run, true, "my sheets/hero.png", ""},
        // An empty word is a PATH too; the file system refuses it later.
        ParseCase{"EmptyWord", {""}, Action::Run, true, "", ""},
        ParseCase{"DashAloneIsAPath", {"-"}, Action::Run, true, "-", ""},
        ParseCase{"Help", {"--help"}, Action::Help, false, "", ""},
        ParseCase{"ShortHelp", {"-h"}, Action::Help, false, "", ""},
        ParseCase{"Version", {"--version"}, Action::Version, false, "", ""},
        ParseCase{"HelpAfterPath", {"sheets", "--help"}, Action::Help, false, "", ""},
        // Left to right: the first word that decides wins.
        ParseCase{"HelpBeforeVersion", {"--help", "--version"}, Action::Help, false, "", ""},
        ParseCase{"VersionBeforeUnknown", {"--version", "--bogus"}, Action::Version, false, "", ""},
        ParseCase{"UnknownBeforeHelp",
                  {"--bogus", "--help"},
                  Action::Refuse,
                  false,
                  "",
                  "unknown option '--bogus'"},
        ParseCase{"UnknownShort", {"-x"}, Action::Refuse, false, "", "unknown option '-x'"},
        ParseCase{"HelpWithValue",
                  {"--help=all"},
                  Action::Refuse,
                  false,
                  "",
                  "unknown option '--help=all'"},
        ParseCase{"DoubleDashEndsOptions", {"--", "--help"}, Action::Run, true, "--help", ""},
        ParseCase{"DoubleDashThenDash", {"--", "-x"}, Action::Run, true, "-x", ""},
        ParseCase{"SecondDoubleDashIsAPath", {"--", "--"}, Action::Run, true, "--", ""},
        ParseCase{"OptionsBeforeDoubleDashStillCount",
                  {"--version", "--", "a"},
                  Action::Version,
                  false,
                  "",
                  ""},
        ParseCase{
            "TwoPaths", {"a", "b"}, Action::Refuse, false, "", "more than one PATH ('a', 'b')"},
        ParseCase{"TwoPathsAfterDoubleDash",
                  {"a", "--", "b"},
                  Action::Refuse,
                  false,
                  "",
                  "more than one PATH ('a', 'b')"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(CommandLineText, UsageNamesTheFormAndEveryOption)
{
    const std::string usage = CommandLine::usage();
    EXPECT_EQ(usage.rfind("Usage: murvane [OPTIONS] [PATH]\n", 0), 0u) << usage;
    for (const char* option : {"-h, --help", "--version", "--  "})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_EQ(usage.back(), '\n');
}

TEST(CommandLineText, VersionLineIsTheProjectsVersion)
{
    EXPECT_EQ(CommandLine::versionLine(), std::string("murvane ") + MURVANE_VERSION + "\n");
}

} // namespace
} // namespace quelvo
