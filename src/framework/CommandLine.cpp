#include "framework/CommandLine.hpp"

#ifndef MURVANE_VERSION
#error "MURVANE_VERSION must name the project's version"
#endif

namespace quelvo
{

namespace
{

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

} // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& words)
{
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& word : words)
    {
        const bool isOption = !optionsEnded && word.size() > 1 && word[0] == '-';
        if (isOption && word == "--")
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
    return line;
}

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
           "Exit status: 0 after a normal run, 1 after an error in the run,\n"
           "2 when the command line or PATH is refused.\n";
}

std::string CommandLine::versionLine()
{
    return std::string("murvane ") + MURVANE_VERSION + "\n";
}

} // namespace quelvo
