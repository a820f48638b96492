/*
 * Checks how the program's words become one decision: run, help, version, export or refuse, with
 * the path, the export's choices or the text of the refusal. CommandLine::parse gets the words as
 * a plain vector, so no process has to be started. The general rules are a parameterised suite
 * with one named test per row; the export's options are a loop over rows, as they compare more
 * members. Refusals are compared word for word, so changing a message means changing its row here.
 * The last tests hold the usage text and the version line to their form.
 */
#include "framework/CommandLine.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quelvo
{
namespace
{

using Action = CommandLine::Action;

// One row of the table. The fields are filled by position, so a new one must be added to the rows
// below as well.
struct ParseCase
{
    // Becomes the end of the test's name, so it must be unique and made of letters and digits, as
    // GoogleTest demands.
    const char* name;
    std::vector<std::string> words;
    Action action;
    // Tells a missing path from an empty one: no words and a single empty word both leave the path
    // "", but only the latter sets this.
    bool hasPath;
    std::string path;
    std::string refusal;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ParseCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const ParseCase& row, std::ostream* out)
{
    *out << row.name;
}

// Empty on purpose: it only ties the suite's name to the type of its parameter.
class CommandLineParse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(CommandLineParse, DecidesAsTheTableSays)
{
    const ParseCase& row = GetParam();
    const CommandLine line = CommandLine::parse(row.words);
    EXPECT_EQ(line.action, row.action);
    EXPECT_EQ(line.hasPath, row.hasPath);
    // Compared for help and refusals too: after "sheets --help" the path must be empty again,
    // though a path had already been read when the help was met.
    EXPECT_EQ(line.path, row.path);
    EXPECT_EQ(line.refusal, row.refusal);
}

// The closing lambda names each test after its row, as in
// Words/CommandLineParse.DecidesAsTheTableSays/Folder, which lets a single row be picked with a
// filter. After "--" a word is a path whatever it starts with, yet the limit of one path still
// counts those before it.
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

// Whether the options suit each other can be judged only after the last word: "--scale 16" may
// come before the "--export" it depends on, and "--export o.gif --help" is help and not a
// complaint about the missing sheet.
TEST(CommandLineExport, ReadsTheExportsChoicesAndRefusesWhatDoesNotFit)
{
    struct Row
    {
        std::vector<std::string> words;
        Action action;
        std::string refusal;
        CommandLine read; // the export's members, when it is an export
    };
    // Fills only the members an export is compared by; the action and the refusal are in the row
    // itself. An option left out shows as an empty name, false, or a scale of 1.
    const auto exporting = [](std::string out, std::string style, std::string pose, bool all,
                              int scale, std::string sheet)
    {
        CommandLine line;
        line.exportPath = std::move(out);
        line.styleName = std::move(style);
        line.poseName = std::move(pose);
        line.allPoses = all;
        line.scale = scale;
        line.path = std::move(sheet);
        return line;
    };
    // The accepted rows cover the defaults, options in mixed order around the sheet, and a sheet
    // that looks like an option after "--". The value of "--export" may be "-", which is not taken
    // for an option. A value that is absent and one that is empty have different refusals. For the
    // scale, 16 passes while 0 and 17 do not, and "2x" shows that the whole word must be a number,
    // not just its start.
    const Row rows[] = {
        {{"--export", "out.webp", "hero.png"},
         Action::Export,
         "",
         exporting("out.webp", "", "", false, 1, "hero.png")},
        {{"--scale", "16", "hero.png", "--style", "Hero", "--pose", "walk", "--export", "o.gif"},
         Action::Export,
         "",
         exporting("o.gif", "Hero", "walk", false, 16, "hero.png")},
        {{"--all-poses", "--export", "-", "--", "--x.png"},
         Action::Export,
         "",
         exporting("-", "", "", true, 1, "--x.png")},
        {{"--export", "o.gif"}, Action::Refuse, "'--export' needs the SHEET to export from", {}},
        {{"--export", "", "a.png"}, Action::Refuse, "'--export' needs a file name", {}},
        {{"a.png", "--export"}, Action::Refuse, "'--export' needs a value", {}},
        {{"--style", "Hero", "a.png"}, Action::Refuse, "'--style' goes only with '--export'", {}},
        {{"--all-poses", "a.png"}, Action::Refuse, "'--all-poses' goes only with '--export'", {}},
        {{"--export", "o.gif", "--pose", "walk", "--all-poses", "a.png"},
         Action::Refuse,
         "'--pose' and '--all-poses' do not go together",
         {}},
        {{"--export", "o.gif", "--export", "p.gif", "a.png"},
         Action::Refuse,
         "'--export' given twice",
         {}},
        {{"--export", "o.gif", "--scale", "0", "a.png"},
         Action::Refuse,
         "'--scale' must be a whole number from 1 to 16, is '0'",
         {}},
        {{"--export", "o.gif", "--scale", "17", "a.png"},
         Action::Refuse,
         "'--scale' must be a whole number from 1 to 16, is '17'",
         {}},
        {{"--export", "o.gif", "--scale", "2x", "a.png"},
         Action::Refuse,
         "'--scale' must be a whole number from 1 to 16, is '2x'",
         {}},
        // Help still decides at once.
        {{"--export", "o.gif", "--help"}, Action::Help, "", {}},
    };
    for (const Row& row : rows)
    {
        const CommandLine line = CommandLine::parse(row.words);
        // The rows have no names, so the trace prints the words themselves.
        SCOPED_TRACE(testing::PrintToString(row.words));
        EXPECT_EQ(line.action, row.action);
        EXPECT_EQ(line.refusal, row.refusal);
        // The other rows leave their export members at the defaults, which say nothing about what
        // was read before the refusal or the help.
        if (row.action != Action::Export)
            continue;
        EXPECT_EQ(line.exportPath, row.read.exportPath);
        EXPECT_EQ(line.styleName, row.read.styleName);
        EXPECT_EQ(line.poseName, row.read.poseName);
        EXPECT_EQ(line.allPoses, row.read.allPoses);
        EXPECT_EQ(line.scale, row.read.scale);
        EXPECT_EQ(line.path, row.read.path);
        // Needs no column in the table: an export without a sheet is refused, so a path is there
        // whenever this is reached.
        EXPECT_TRUE(line.hasPath);
    }
}

TEST(CommandLineText, UsageNamesTheFormAndEveryOption)
{
    const std::string usage = CommandLine::usage();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the form, without scanning the rest.
    EXPECT_EQ(usage.rfind("Usage: murvane [OPTIONS] [PATH]\n", 0), 0u) << usage;
    // The two spaces after "--" are part of the search: they match the entry for the bare double
    // dash, where plain "--" would be found in the long options as well.
    for (const char* option : {"-h, --help", "--version", "--  ", "--export OUT", "--style NAME",
                               "--pose NAME", "--all-poses", "--scale N"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_EQ(usage.back(), '\n');
}

TEST(CommandLineText, VersionLineIsTheProjectsVersion)
{
    // MURVANE_VERSION has to expand to text, as it is joined to a string here. The expected line
    // ends with its own newline.
    EXPECT_EQ(CommandLine::versionLine(), std::string("murvane ") + MURVANE_VERSION + "\n");
}

} // namespace
} // namespace quelvo
