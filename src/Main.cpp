// The program: the framework and the animator wired together behind the
// command line. It lives outside src/framework/, which knows nothing of sheets.
#include "animator/export/CommandExport.hpp"
#include "animator/files/SheetLaunch.hpp"
#include "framework/Application.hpp"
#include "framework/CommandLine.hpp"
#include "framework/RunTreeSetup.hpp"

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Exit statuses besides runApplication's 0 and 1.
const int scRefused = 2;

} // namespace

int main(int argc, char** argv)
{
    using namespace quelvo;

    const CommandLine line =
        CommandLine::parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (line.action)
    {
    case CommandLine::Action::Help:
        std::cout << CommandLine::usage();
        return 0;
    case CommandLine::Action::Version:
        std::cout << CommandLine::versionLine();
        return 0;
    case CommandLine::Action::Refuse:
        std::cerr << "murvane: " << line.refusal << "\n\n" << CommandLine::usage();
        return scRefused;
    case CommandLine::Action::Run:
    case CommandLine::Action::Export:
        break;
    }

    // The export's paths are the caller's, taken before the run-time tree
    // becomes the working directory. It opens no window: no display needed.
    CommandExport exporting;
    if (line.action == CommandLine::Action::Export)
    {
        std::error_code error;
        exporting.sheet = std::filesystem::absolute(line.path, error).string();
        exporting.out = std::filesystem::absolute(line.exportPath, error).string();
        exporting.style = line.styleName;
        exporting.pose = line.poseName;
        exporting.allPoses = line.allPoses;
        exporting.scale = line.scale;
    }

    // PATH is taken from the caller's working directory, before the run-time
    // tree becomes the working directory; a refused one leaves every file as it was.
    std::optional<LaunchRequest> launch;
    if (line.hasPath && line.action == CommandLine::Action::Run)
    {
        const sheetLaunch::Outcome outcome = sheetLaunch::inspect(line.path);
        if (!outcome.request)
        {
            std::cerr << "murvane: " << line.path << ": " << outcome.refusal << std::endl;
            return scRefused;
        }
        launch = outcome.request;
    }

    const runTree::Facts facts = runTree::gatherFacts();
    const std::optional<runTree::Choice> tree = runTree::choose(facts, runTree::holdsTree);
    if (!tree && line.action == CommandLine::Action::Export)
    {
        std::cerr << "murvane: " << runTree::noTreeMessage(runTree::candidates(facts)) << std::endl;
        return 1;
    }
    if (!tree)
    {
        reportFatalError(runTree::noTreeMessage(runTree::candidates(facts)), "");
        return 1;
    }
    try
    {
        runTree::enter(*tree);
    }
    catch (const std::exception& error)
    {
        if (line.action == CommandLine::Action::Export)
        {
            std::cerr << "murvane: " << error.what() << std::endl;
            return 1;
        }
        reportFatalError(error.what(), runTree::describe(*tree));
        return 1;
    }
    if (line.action == CommandLine::Action::Export)
        return runCommandExport(exporting, "data/layouts.json", std::cerr);
    return runApplication(argc > 0 ? argv[0] : nullptr, "InitState",
                          RunRequest{launch, runTree::describe(*tree)});
}
