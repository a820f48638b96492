#pragma once

#include <string>
#include <vector>

namespace quelvo
{

/// What the program's arguments ask for: `murvane [OPTIONS] [PATH]`.
/// Pure: it reads only the words given, never the file system.
struct CommandLine
{
    enum class Action
    {
        Run,     ///< start the tool, on `path` when one was given
        Help,    ///< print the usage on standard output, exit 0
        Version, ///< print the version line on standard output, exit 0
        Refuse,  ///< print `refusal` and the usage on standard error, exit 2
        Export   ///< write `exportPath` from the sheet `path` without a window
    };

    Action action = Action::Run;
    bool hasPath = false;
    std::string path;    ///< PATH as given, when hasPath
    std::string refusal; ///< why the words were refused, when Refuse
    /// Export's choices: the file to write, the style and pose by name (empty:
    /// chosen as the window would), every pose, the scale.
    std::string exportPath;
    std::string styleName;
    std::string poseName;
    bool allPoses = false;
    int scale = 1;

    /// Reads the words after the program's name, left to right: "-h" and
    /// "--help", "--version" and an unknown option each decide at once; "--"
    /// makes every later word a PATH; "-" alone is a PATH. A second PATH is
    /// refused. "--export OUT" asks for Export, which needs PATH (the
    /// sheet); "--style NAME", "--pose NAME" (or "--all-poses", not both) and
    /// "--scale N" (a whole number from 1 to 16) go only with it; an option
    /// given twice or missing its value is refused.
    static CommandLine parse(const std::vector<std::string>& words);

    /// The usage text for --help and for a refusal, ending in a new line.
    static std::string usage();

    /// "murvane <version>" and a new line, the version being the project's.
    static std::string versionLine();
};

} // namespace quelvo
