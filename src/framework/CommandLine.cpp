/*
 * Turns the argument words into one CommandLine value, and supplies the usage and version texts.
 * Parsing is a single pass from left to right in which help, version and faults return at once,
 * while the other words fill in one result. Rules that relate several words are checked after the
 * pass, because options and PATH may come in either order.
 */
#include "framework/CommandLine.hpp"

#ifndef MURVANE_VERSION
#error "MURVANE_VERSION must name the project's version"
#endif

#include <algorithm>

namespace quelvo
{

namespace
{

// Builds a fresh CommandLine, so choices gathered before the fault do not reach the caller.
CommandLine refuse(const std::string& why)
{
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.refusal = why;
    return line;
}

CommandLine decide(CommandLine::Action action)
{
    CommandLine line;
    line.action = action;
    return line;
}

bool isExportOption(const std::string& word)
{
    return word == "--export" || word == "--style" || word == "--pose" || word == "--scale";
}

// The scale's text as a number from 1 to 16; 0 when it is not one.
int scaleOf(const std::string& text)
{
    // At most two digits keep std::stoi within range, and the digit test keeps it from throwing.
    // "07" gives 7, while "0", "17" and "+4" give 0.
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int scale = std::stoi(text);
    return scale >= 1 && scale <= 16 ? scale : 0;
}

} // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& words)
{
    CommandLine line;
    bool optionsEnded = false;
    bool exporting = false;
    // Export options in the order they came: used to catch a repeat, and to name the first one
    // when "--export" is absent.
    std::vector<std::string> given;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        // A lone "-" has size 1 and so falls through to the PATH branch, as does any word after
        // "--".
        const bool isOption = !optionsEnded && word.size() > 1 && word[0] == '-';
        if (isOption && (isExportOption(word) || word == "--all-poses"))
        {
            if (std::find(given.begin(), given.end(), word) != given.end())
                return refuse("'" + word + "' given twice");
            given.push_back(word);
        }
        if (isOption && isExportOption(word))
        {
            if (i + 1 >= words.size())
                return refuse("'" + word + "' needs a value");
            // The next word is taken as the value whatever it looks like, and the index moves past
            // it: "--style --pose" sets styleName to "--pose" and does not start a pose option.
            const std::string& value = words[++i];
            // Only "--scale" is left for the last branch, since isExportOption admits just four
            // words. That branch stores the number and tests it in one go, 0 standing for a bad
            // value.
            if (word == "--export")
            {
                exporting = true;
                line.exportPath = value;
            }
            else if (word == "--style")
                line.styleName = value;
            else if (word == "--pose")
                line.poseName = value;
            else if ((line.scale = scaleOf(value)) == 0)
                return refuse("'--scale' must be a whole number from 1 to 16, is '" + value + "'");
        }
        else if (isOption && word == "--all-poses")
            line.allPoses = true;
        else if (isOption && word == "--")
            optionsEnded = true;
        else if (isOption && (word == "--help" || word == "-h"))
            return decide(Action::Help);
        else if (isOption && word == "--version")
            return decide(Action::Version);
        else if (isOption)
            return refuse("unknown option '" + word + "'");
        else if (line.hasPath)
            return refuse("more than one PATH ('" + line.path + "', '" + word + "')");
        else
        {
            line.hasPath = true;
            line.path = word;
        }
    }
    // Reached only when no word decided earlier: "--scale 2" alone is refused here, but "--scale 2
    // --help" has already returned Help.
    if (!exporting && !given.empty())
        return refuse("'" + given.front() + "' goes only with '--export'");
    if (line.allPoses && !line.poseName.empty())
        return refuse("'--pose' and '--all-poses' do not go together");
    // A missing value was refused in the loop; this catches a value that is present but empty.
    if (exporting && line.exportPath.empty())
        return refuse("'--export' needs a file name");
    if (exporting && !line.hasPath)
        return refuse("'--export' needs the SHEET to export from");
    // Without "--export" the action keeps its default, Run, with or without a PATH.
    if (exporting)
        line.action = Action::Export;
    return line;
}

// This text repeats facts held elsewhere: the 1 to 16 range is also in scaleOf and in parse's
// refusal, so a new limit has to be changed in all three.
std::string CommandLine::usage()
{
    return "Usage: murvane [OPTIONS] [PATH]\n"
           "Previews sprite-sheet animations.\n"
           "\n"
           "PATH is a folder or a ZIP/7z archive of sheets, whose first listed sheet\n"
           "opens, or one sheet image (.png, .jpg, .bmp), which opens in its folder.\n"
           "Without PATH the folder and sheet of the last run open again.\n"
           "\n"
           "Options:\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "  --             end of options: the next word is PATH\n"
           "\n"
           "Export, without a window or a display:\n"
           "  --export OUT   write the pose of SHEET to OUT: .gif, .webp (lossless,\n"
           "                 with alpha) or .png (the frames side by side, and\n"
           "                 OUT's name with .json describing them, as Aseprite does)\n"
           "  --style NAME   the style (else the one that claims SHEET, else SHEET's\n"
           "                 own description, else the first), from data/layouts.json\n"
           "  --pose NAME    the pose (else the style's first)\n"
           "  --all-poses    every pose: a file each (OUT-<pose>), or one .png strip\n"
           "  --scale N      each sheet pixel N x N (1 to 16; 1 without it)\n"
           "\n"
           "Exit status: 0 after a normal run, 1 after an error in the run (or an\n"
           "export that could not be written), 2 when the command line or PATH is\n"
           "refused.\n";
}

std::string CommandLine::versionLine()
{
    return std::string("murvane ") + MURVANE_VERSION + "\n";
}

} // namespace quelvo
