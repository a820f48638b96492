/*
 * Picks an installed dialog program, zenity or kdialog, builds its command line and reads the path
 * it prints. choose looks for both along PATH and hands the one it settles on to its command
 * builder; parseAnswer later takes the program's output and exit status. Nothing is run here, and
 * the environment and the program check come in as functions.
 */
#include "animator/files/FileChooser.hpp"

namespace quelvo::fileChooser
{

namespace
{

const char* const scTitle = "Open a sheet, or a sheet of a folder, or an archive";
// What the list shows among the files: the sheets and the archives that
// mount as folders.
const char* const scPatterns = "*.png *.PNG *.jpg *.JPG *.jpeg *.bmp *.BMP *.zip *.ZIP *.7z";

bool isSet(const std::optional<std::string>& value)
{
    return value && !value->empty();
}

// The first directory that has the program wins, as in a shell's own search.
std::optional<std::string> findProgram(const std::string& name,
                                       const std::vector<std::string>& directories,
                                       const std::function<bool(const std::string&)>& isProgram)
{
    for (const std::string& directory : directories)
    {
        const std::string candidate = directory.empty() || directory.back() == '/'
                                          ? directory + name
                                          : directory + "/" + name;
        if (isProgram(candidate))
            return candidate;
    }
    return std::nullopt;
}

Command zenityCommand(const std::string& program, const Request& request)
{
    Command command{Kind::Zenity, {program, "--file-selection", std::string("--title=") + scTitle}};
    if (!request.startFolder.empty())
    {
        // A trailing separator makes the folder the place, not a name to
        // select in its parent.
        const bool slash = request.startFolder.back() == '/';
        command.arguments.push_back("--filename=" + request.startFolder + (slash ? "" : "/"));
    }
    // zenity takes the label before the bar and the patterns after it; kdialogCommand writes them
    // the other way round, as kdialog expects.
    command.arguments.push_back(std::string("--file-filter=Sheets and archives | ") + scPatterns);
    command.arguments.push_back("--file-filter=All files | *");
    if (request.window != 0)
        command.arguments.push_back("--attach=" + std::to_string(request.window));
    return command;
}

Command kdialogCommand(const std::string& program, const Request& request)
{
    Command command{Kind::Kdialog, {program, "--title", scTitle}};
    if (request.window != 0)
    {
        command.arguments.push_back("--attach");
        command.arguments.push_back(std::to_string(request.window));
    }
    command.arguments.push_back("--getopenfilename");
    // kdialog knows the filter by its place after the folder, so without a start folder "." keeps
    // that place filled.
    command.arguments.push_back(request.startFolder.empty() ? "." : request.startFolder);
    command.arguments.push_back(std::string(scPatterns) + "|Sheets and archives");
    return command;
}

} // namespace

std::vector<std::string> pathDirectories(const std::string& path)
{
    std::vector<std::string> directories;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = path.find(':', start);
        // An empty entry means the current folder: /usr/bin::/bin gives /usr/bin, "." and /bin,
        // and a colon at the end adds another ".".
        const std::string entry = path.substr(start, end == std::string::npos ? end : end - start);
        directories.push_back(entry.empty() ? "." : entry);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return directories;
}

Command choose(const std::function<std::optional<std::string>(const std::string&)>& environment,
               const std::function<bool(const std::string&)>& isProgram, const Request& request)
{
    if (!isSet(environment("DISPLAY")) && !isSet(environment("WAYLAND_DISPLAY")))
        return {};
    const std::optional<std::string> path = environment("PATH");
    if (!isSet(path))
        return {};
    const std::vector<std::string> directories = pathDirectories(*path);
    const std::optional<std::string> desktop = environment("XDG_CURRENT_DESKTOP");
    // The variable can hold several names joined by colons, so KDE is looked for anywhere in it.
    const bool kde = desktop && desktop->find("KDE") != std::string::npos;
    const std::optional<std::string> zenity = findProgram("zenity", directories, isProgram);
    const std::optional<std::string> kdialog = findProgram("kdialog", directories, isProgram);
    // kdialog is taken on KDE, or elsewhere when zenity is missing; KDE without kdialog falls
    // through to zenity.
    if (kdialog && (kde || !zenity))
        return kdialogCommand(*kdialog, request);
    if (zenity)
        return zenityCommand(*zenity, request);
    return {};
}

std::optional<std::string> parseAnswer(Kind kind, const std::string& output, int exitStatus)
{
    // A non-zero status covers a cancelled dialog as well as a failed one, and both give no path.
    if (kind == Kind::None || exitStatus != 0)
        return std::nullopt;
    // Only the first line counts, and output without a newline is taken whole: "art/hero.png\r\n"
    // leaves "art/hero.png" once the carriage return is dropped.
    std::string line = output.substr(0, output.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        return std::nullopt;
    return line;
}

} // namespace quelvo::fileChooser
