// The benchmark: each case of the tool measured beside its floor in the same run, many times,
// and one table of medians and ratios on standard output. It runs on a virtual X display of its
// own, as each test of the suite does, whatever display the machine has. The cases that run inside
// a program of their own run as children of this one ("--child ..."), so every window, UI context
// and setting starts fresh.

#include "BenchSupport.hpp"
#include "InProcessCases.hpp"
#include "PacingCase.hpp"
#include "support/PrivateDisplay.hpp"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quelvo::bench
{
namespace
{

namespace fs = std::filesystem;

/// How many times each case runs; the defaults keep a whole run within a few minutes on two
/// cores.
struct Repetitions
{
    // The --quick run in main fills these fields by position, so their order here is part of the
    // code's meaning: a new field goes at the end or the list in main changes with it.
    int stepRounds = 4; ///< child processes per stepping case
    int stepBlocks = 5; ///< timed blocks per child
    int stepsPerBlock = 150;
    int openRounds = 5;
    int startRuns = 13; ///< the first of each is a warm-up
    int memoryRuns = 3;
    double pacingSeconds = 5.0; ///< each drawing and CPU case
};

// The first count is the base that the other counts are compared with in the table. Each count
// names a folder under names/ and keys StepResults::names, so a new entry here brings its own
// folder, measurements and row.
const std::vector<int> scNameCounts = {10, 1000, 10000};
constexpr const char* scBigFolder = "bench-open";
constexpr const char* scBigArchive = "bench-open.zip";
// A multiple of 8, so writeBigSheet's 8 x 8 cells cover the side exactly: 4096 / 8 = 512 pixels
// per cell.
constexpr unsigned int scBigSide = 4096;
// Seconds a started program gets to show its expected title before the whole run is given up with
// an error.
constexpr double scChildTimeout = 60.0;

// A sprite sheet's look at 4096 x 4096: 8 x 8 cells of shaded discs on a transparent ground,
// so the file compresses like drawn art rather than like noise or a flat fill.
void writeBigSheet(const std::string& path)
{
    constexpr unsigned int cell = scBigSide / 8;
    // Zero in all four channels is the transparent ground; the loop below writes the pixels inside
    // a disc and leaves the others as they are. The buffer takes 4096 * 4096 * 4 bytes, which is
    // 64 MiB.
    std::vector<sf::Uint8> pixels(static_cast<std::size_t>(scBigSide) * scBigSide * 4, 0);
    for (unsigned int y = 0; y < scBigSide; ++y)
    {
        for (unsigned int x = 0; x < scBigSide; ++x)
        {
            // Cells are numbered row by row from 0 to 63. Pixel x = 600, y = 1100 lies in column 1
            // of row 2, so its index is 2 * 8 + 1 = 17.
            const unsigned int index = (y / cell) * 8 + x / cell;
            const double dx = static_cast<double>(x % cell) - cell / 2.0;
            const double dy = static_cast<double>(y % cell) - cell / 2.0;
            const double distance = std::sqrt(dx * dx + dy * dy);
            // The radius grows with the column, from 0.25 * 512 = 128 pixels to 0.39 * 512, about
            // 200. It stays below half a cell (256), so no disc is cut off at its cell's border.
            const double radius = cell * (0.25 + 0.02 * (index % 8));
            if (distance > radius)
                continue;
            // Falls from 1.0 at the centre to 0.4 at the rim, with a ripple of up to 0.1 either
            // way. It can thus exceed 1, which is why the channels below are clamped before the
            // cast: 239 * 1.1 would not fit in a byte.
            const double shade =
                1.0 - 0.6 * distance / radius + 0.1 * std::sin(dx * 0.07 + dy * 0.05);
            sf::Uint8* pixel = &pixels[(static_cast<std::size_t>(y) * scBigSide + x) * 4];
            // The remainder is taken before the sum. Cell 5 gives 5 * 53 % 200 = 65, so its red
            // starts from 40 + 65 = 105 before shading.
            pixel[0] =
                static_cast<sf::Uint8>(std::clamp((40 + index * 53 % 200) * shade, 0.0, 255.0));
            pixel[1] =
                static_cast<sf::Uint8>(std::clamp((10 + index * 97 % 200) * shade, 0.0, 255.0));
            // The arithmetic is unsigned, but at most 199 is taken from 250, so the difference
            // cannot wrap below zero.
            pixel[2] =
                static_cast<sf::Uint8>(std::clamp((250 - index * 31 % 200) * shade, 0.0, 255.0));
            // The outer three pixels of each disc are half transparent, so the sheet holds partial
            // alpha as well as fully opaque and fully clear pixels.
            pixel[3] = distance > radius - 3.0 ? 128 : 255;
        }
    }
    sf::Image image;
    image.create(scBigSide, scBigSide, pixels.data());
    if (!image.saveToFile(path))
        throw std::runtime_error("bench: cannot write " + path);
}

// Folders of `count` sheet names: one real sheet first in order, so the animator has
// something to play, and empty files after it, which only the listing reads.
void writeNameFolders(const TempTree& tree)
{
    for (int count : scNameCounts)
    {
        // The folder is named after its count, which is how measureSteps builds the filePath
        // setting for it.
        const fs::path folder = tree.file("names/" + std::to_string(count));
        fs::create_directories(folder);
        fs::copy_file(tree.file("textures/examples/character_adventurer.png"),
                      folder / "img00000.png", fs::copy_options::overwrite_existing);
        // Starts at 1 because the real sheet already took number 0, so the folder holds exactly
        // `count` files.
        for (int i = 1; i < count; ++i)
        {
            char name[32];
            // Five padded digits make the order by name the same as the order by number:
            // img00002.png comes before img00010.png. This holds up to 100000 names.
            std::snprintf(name, sizeof(name), "img%05d.png", i);
            tree.write("names/" + std::to_string(count) + "/" + name, "");
        }
    }
}

// Pools the values of all rounds in one list, so the median is taken over every block of every
// child rather than over one figure per child.
void append(std::vector<double>& to, const std::vector<double>& values)
{
    to.insert(to.end(), values.begin(), values.end());
}

// Rates in steps per second, so higher is faster, unlike the times and sizes in the other result
// types. `names` is keyed by the number of sheet names in the folder.
struct StepResults
{
    std::vector<double> floor;
    std::vector<double> animator;
    std::map<int, std::vector<double>> names;
};

// Each round runs the floor, the animator and every name count once before the next round begins.
// A machine that slows down or speeds up during the run then touches all cases alike instead of
// favouring one of them.
StepResults measureSteps(const TempTree& tree, const Repetitions& reps)
{
    progress("stepping the animator and its floor");
    const std::string self = selfPath();
    const std::string blocks = std::to_string(reps.stepBlocks);
    const std::string steps = std::to_string(reps.stepsPerBlock);
    StepResults results;
    for (int round = 0; round < reps.stepRounds; ++round)
    {
        // The children share one tree, so the settings are put back before each start; otherwise a
        // child would begin with what the one before it had saved.
        tree.resetSettings("{}");
        append(
            results.floor,
            valuesOf(runCaptured({self, "--child", "floor", tree.path(), blocks, steps}), "rate"));

        tree.resetSettings(R"({"skipLogos": true})");
        append(results.animator,
               valuesOf(runCaptured({self, "--child", "animator", tree.path(), blocks, steps,
                                     "Murvane - character_adventurer.png"}),
                        "rate"));

        for (int count : scNameCounts)
        {
            // The raw string stops inside the filePath value and the rest is joined on. For 1000
            // names the result is {"skipLogos": true, "filterText": "png", "filePath":
            // "names/1000"}.
            tree.resetSettings(R"({"skipLogos": true, "filterText": "png", "filePath": "names/)" +
                               std::to_string(count) + "\"}");
            append(results.names[count],
                   valuesOf(runCaptured({self, "--child", "animator", tree.path(), blocks, steps,
                                         "Murvane - img00000.png"}),
                            "rate"));
        }
    }
    return results;
}

struct OpenResults
{
    std::vector<double> floor;
    std::vector<double> folder;
    std::vector<double> archive;
};

// One child runs all the rounds and prints its times under three keys. They are picked apart here
// in the order of OpenResults' fields, which the braced return depends on.
OpenResults measureOpen(const TempTree& tree, const Repetitions& reps)
{
    progress("opening the 4096 x 4096 sheet");
    tree.resetSettings("{}");
    const std::string output = runCaptured({selfPath(), "--child", "open", tree.path(), scBigFolder,
                                            scBigArchive, std::to_string(reps.openRounds)});
    return {valuesOf(output, "floor"), valuesOf(output, "folder"), valuesOf(output, "archive")};
}

// The lists run in parallel: entry i of each belongs to round i. runAll finds the longest gap in
// `stall` and reads the other lists at the same index.
struct StallResults
{
    std::vector<double> stall;
    std::vector<double> shown;
    // Where the step of each round's longest gap spent its time.
    std::vector<double> step;
    std::vector<double> draw;
    std::vector<double> display;
};

StallResults measureStall(const TempTree& tree, const Repetitions& reps)
{
    progress("frames while the 4096 x 4096 sheet opens");
    tree.resetSettings("{}");
    const std::string output = runCaptured({selfPath(), "--child", "stall", tree.path(),
                                            scBigFolder, std::to_string(reps.openRounds)});
    return {valuesOf(output, "stall"), valuesOf(output, "shown"), valuesOf(output, "stallStep"),
            valuesOf(output, "stallDraw"), valuesOf(output, "stallDisplay")};
}

struct StartTimes
{
    double window; ///< seconds from the start to the window's creation
    double title;  ///< seconds from the start to the window taking the title
};

// When, after the start of `arguments`, its window was created and took `title`.
StartTimes timeToTitle(const TempTree& tree, const std::vector<std::string>& arguments,
                       const std::string& title)
{
    // The watch has to exist before the child starts, because it follows just the windows created
    // after its own construction.
    TitleWatch watch;
    ChildProcess child(arguments, tree.path());
    const auto seen = watch.waitForTitle(title, child, scChildTimeout);
    if (!seen || !watch.firstWindowAt())
        throw std::runtime_error("bench: " + arguments.front() + " never showed \"" + title + "\"");
    // Both times count from the moment right before the fork, so loading the program is part of
    // them. The child is killed when this returns, as its object goes out of scope.
    return {secondsBetween(child.startedAt(), *watch.firstWindowAt()),
            secondsBetween(child.startedAt(), *seen)};
}

struct StartResults
{
    std::vector<double> floor;
    std::vector<double> tool;
    std::vector<double> floorWindow;
    std::vector<double> toolWindow;
};

// The floor and the tool take turns, one start each per run. With the default 13 runs, 12 pairs of
// figures are kept.
StartResults measureStart(const TempTree& tree, const Repetitions& reps)
{
    progress("starting the program and its floor");
    StartResults results;
    for (int run = 0; run < reps.startRuns; ++run)
    {
        tree.resetSettings("{}");
        const StartTimes floor = timeToTitle(tree, {MURVANE_BENCH_FLOOR}, "Murvane - floor");
        tree.resetSettings(R"({"skipLogos": true})");
        const StartTimes tool =
            timeToTitle(tree, {MURVANE_BINARY}, "Murvane - character_adventurer.png");
        // The first run of each fills the caches and is left out.
        if (run > 0)
        {
            results.floor.push_back(floor.title);
            results.tool.push_back(tool.title);
            results.floorWindow.push_back(floor.window);
            results.toolWindow.push_back(tool.window);
        }
    }
    return results;
}

// Peak resident memory in kB of `arguments` once its window has taken `title` and it has had
// time to present a few frames.
double peakWithTitle(const TempTree& tree, const std::vector<std::string>& arguments,
                     const std::string& title)
{
    TitleWatch watch;
    ChildProcess child(arguments, tree.path());
    if (!watch.waitForTitle(title, child, scChildTimeout))
        throw std::runtime_error("bench: " + arguments.front() + " never showed \"" + title + "\"");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Read while the program still runs, since the kernel no longer reports the figure for a
    // process that has ended. It is a high-water mark, so a peak during loading counts even if
    // that memory has been given back since.
    const auto peak = child.peakResidentKb();
    if (!peak)
        throw std::runtime_error("bench: " + arguments.front() + " ended early");
    return static_cast<double>(*peak);
}

struct MemoryResults
{
    std::vector<double> floor;
    std::vector<double> tool;
};

MemoryResults measureMemory(const TempTree& tree, const Repetitions& reps)
{
    progress("peak memory with the 4096 x 4096 sheet open");
    MemoryResults results;
    // Relative to the tree, which works because ChildProcess makes the tree the program's working
    // directory before starting it.
    const std::string sheet = std::string(scBigFolder) + "/" + scBigSheetName;
    for (int run = 0; run < reps.memoryRuns; ++run)
    {
        tree.resetSettings("{}");
        results.floor.push_back(
            peakWithTitle(tree, {MURVANE_BENCH_FLOOR, "--hold", sheet}, "Murvane - floor"));
        // The literal closes the quote and the brace that the raw string left open, giving
        // {"skipLogos": true, "filePath": "bench-open"}.
        tree.resetSettings(std::string(R"({"skipLogos": true, "filePath": ")") + scBigFolder +
                           "\"}");
        results.tool.push_back(
            peakWithTitle(tree, {MURVANE_BINARY}, std::string("Murvane - ") + scBigSheetName));
    }
    return results;
}

// One line of the table. The two figures come already formatted with their units, while ratio and
// goal stay numbers so that they can be compared.
struct Row
{
    std::string what;
    std::string measured;
    std::string floor;
    // Cost of the case divided by cost of its floor, so 1.0 means no overhead and a larger value
    // is worse.
    double ratio;
    double goal;
};

// `pattern` must hold exactly one conversion, for a double. The result is cut at 63 characters.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

// The first three fields of /proc/loadavg: other work on the machine skews every figure.
std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    // If the file cannot be read the strings stay empty and the heading shows blanks; the
    // benchmark goes on.
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void printTable(const std::vector<Row>& rows, const Repetitions& reps, const std::string& load)
{
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof(date), "%Y-%m-%d %H:%M", std::localtime(&now));

    // The start-up count is printed as one less than startRuns, because measureStart drops the
    // warm-up run.
    std::cout << "Murvane benchmark, " << date << ", " << std::thread::hardware_concurrency()
              << " cores, load average at the start " << load << "\n"
              << "Medians: stepping " << reps.stepRounds << " runs x " << reps.stepBlocks
              << " blocks of " << reps.stepsPerBlock << " steps; opening " << reps.openRounds
              << " rounds; start-up " << reps.startRuns - 1 << " runs; memory " << reps.memoryRuns
              << " runs.\n"
              << "Ratio = cost of the case / cost of its floor (time per step, time, or peak "
                 "memory).\n\n";

    std::vector<std::vector<std::string>> cells;
    // The verdict uses the unrounded ratio, so 1.254 prints as 1.25 and is still "not met" against
    // a goal of 1.25. A NaN ratio, which a median of no values leads to, also compares false and
    // reads "not met".
    for (const Row& row : rows)
        cells.push_back({row.what, row.measured, row.floor, format("%.2f", row.ratio),
                         format("<= %.2f", row.goal), row.ratio <= row.goal ? "met" : "not met"});
    printTextTable({"case", "measured", "floor", "ratio", "goal", "met"},
                   {false, true, true, true, false, false}, cells);
}

int runAll(const Repetitions& reps)
{
    // Children inherit it through DISPLAY.
    test::usePrivateDisplay();
    // Taken before the tree is prepared and the cases run, so that the benchmark's own work does
    // not show up in the figure.
    const std::string load = loadAverage();
    progress("preparing a copy of the run-time tree");
    // Lives until the end of this function, so the folder is there for every case below and is
    // removed on an exception too.
    TempTree tree(MURVANE_ASSETS);
    // Checked before the long part, so an incomplete tree gives a message that names the file
    // instead of a child failing later. writeNameFolders also needs the example sheet to copy.
    for (const char* needed : {"data/layouts.json", "textures/examples/character_adventurer.png",
                               "fonts/Roboto-Medium.ttf"})
    {
        if (!fs::exists(tree.file(needed)))
            throw std::runtime_error(std::string("bench: the run-time tree lacks ") + needed +
                                     "; run `make build` first");
    }
    writeNameFolders(tree);
    fs::create_directories(tree.file(scBigFolder));
    writeBigSheet(tree.file(std::string(scBigFolder) + "/" + scBigSheetName));
    // -0 stores the sheet without compressing it, so the archive case does not pay for a second
    // decompression on top of the image's own. -j leaves out the folder, which puts the sheet at
    // the archive's root.
    runCaptured({"zip", "-q", "-0", "-j", tree.file(scBigArchive),
                 tree.file(std::string(scBigFolder) + "/" + scBigSheetName)});

    // The cases run one after another, so they do not compete with each other for the processor.
    const StepResults steps = measureSteps(tree, reps);
    const OpenResults open = measureOpen(tree, reps);
    const StallResults stall = measureStall(tree, reps);
    const StartResults start = measureStart(tree, reps);
    const MemoryResults memory = measureMemory(tree, reps);
    const PacingResults pacing = measurePacing(tree, reps.pacingSeconds);

    std::vector<Row> rows;
    const auto perSecond = [](double rate) { return format("%.0f steps/s", rate); };
    const auto millis = [](double seconds) { return format("%.0f ms", seconds * 1000.0); };
    const auto megabytes = [](double kb) { return format("%.0f MiB", kb / 1024.0); };

    const double floorRate = median(steps.floor);
    const double animatorRate = median(steps.animator);
    // Rates are the inverse of cost, hence floor over animator. A floor of 2000 steps/s and an
    // animator at 1600 give 2000 / 1600 = 1.25, which just meets the goal.
    rows.push_back({"per step: animator, panel shown, pose playing", perSecond(animatorRate),
                    perSecond(floorRate), floorRate / animatorRate, 1.25});
    // The floor of these rows is the animator itself with the shortest list, so the ratio shows
    // how the cost of a step grows with the number of names. The loop starts at 1 to skip
    // comparing that list with itself.
    const double fewRate = median(steps.names.at(scNameCounts.front()));
    for (std::size_t i = 1; i < scNameCounts.size(); ++i)
    {
        const int count = scNameCounts[i];
        const double rate = median(steps.names.at(count));
        rows.push_back({"per step: " + std::to_string(count) + " names vs " +
                            std::to_string(scNameCounts.front()) + ", filter \"png\"",
                        perSecond(rate), perSecond(fewRate), fewRate / rate, 1.1});
    }
    const double openFloor = median(open.floor);
    rows.push_back({"open 4096 x 4096 sheet from a folder", millis(median(open.folder)),
                    millis(openFloor), median(open.folder) / openFloor, 1.2});
    rows.push_back({"open 4096 x 4096 sheet from a zip (stored)", millis(median(open.archive)),
                    millis(openFloor), median(open.archive) / openFloor, 1.2});
    // The goal is two steps between frames; the floor column shows one step.
    const double longest = *std::max_element(stall.stall.begin(), stall.stall.end());
    rows.push_back(
        {"longest frame gap while it opens (shown after " + millis(median(stall.shown)) + ")",
         millis(longest), millis(scStepSeconds), longest / scStepSeconds, 2.0});
    rows.push_back({"start-up to first animator frame", millis(median(start.tool)),
                    millis(median(start.floor)), median(start.tool) / median(start.floor), 1.5});
    rows.push_back({"peak memory, 4096 x 4096 sheet open", megabytes(median(memory.tool)),
                    megabytes(median(memory.floor)), median(memory.tool) / median(memory.floor),
                    1.3});
    printTable(rows, reps, load);
    printPacingTable(pacing, reps.pacingSeconds);
    std::cout << "\nStart-up detail: the window exists after " << millis(median(start.toolWindow))
              << " (floor " << millis(median(start.floorWindow))
              << "); the fixed-step loop then needs three 16.7 ms steps before the animator's "
                 "first frame.\n";
    // The index of the round that held the longest gap; on a tie, the earliest one. It selects the
    // matching entries of the parallel lists below.
    const auto longestRound = static_cast<std::size_t>(
        std::max_element(stall.stall.begin(), stall.stall.end()) - stall.stall.begin());
    if (longestRound < stall.display.size())
        std::cout << "Open detail: the longest gap's step spent "
                  << millis(stall.step[longestRound]) << " stepping (the uploads included), "
                  << millis(stall.draw[longestRound]) << " drawing and "
                  << millis(stall.display[longestRound]) << " presenting.\n"
                  << std::flush;
    return 0;
}

// Runs one case inside this process; `args` starts with the case's name, as "--child" is already
// removed. A missing argument makes at() throw and a malformed number makes stoi or stod throw.
// main turns both into exit code 1, which runCaptured in the parent reports as a failure.
int runChild(const std::vector<std::string>& args, const char* argv0)
{
    // Positions count from the case's name. In "animator <tree> 5 150 <title>" number(2) is 5
    // blocks and number(3) is 150 steps.
    const auto number = [&](std::size_t i) { return std::stoi(args.at(i)); };
    const std::string& kind = args.at(0);
    if (kind == "animator")
        return runAnimatorSteps(args.at(1), argv0, number(2), number(3), args.at(4));
    if (kind == "floor")
        return runFloorSteps(args.at(1), number(2), number(3));
    if (kind == "open")
        return runOpenSheet(args.at(1), argv0, args.at(2), args.at(3), number(4));
    if (kind == "stall")
        return runOpenStall(args.at(1), argv0, args.at(2), number(3));
    if (kind == "pacing")
        return runPacing(args.at(1), argv0, args.at(2), args.at(3), std::stod(args.at(4)));
    std::cerr << "bench: unknown child case " << kind << std::endl;
    return 2;
}

} // namespace
} // namespace quelvo::bench

int main(int argc, char** argv)
{
    using namespace quelvo::bench;
    const std::vector<std::string> args(argv + 1, argv + argc);
    try
    {
        // Decided before anything else, because a child must stay on the display it inherits from
        // its parent and not go through runAll's set-up.
        if (!args.empty() && args.front() == "--child")
            return runChild(std::vector<std::string>(args.begin() + 1, args.end()), argv[0]);
        Repetitions reps;
        // In field order: 1 round of 3 blocks of 100 steps, 2 opening rounds, 3 starts of which 2
        // count, 1 memory run and 2 seconds per pacing case.
        if (!args.empty() && args.front() == "--quick")
            reps = Repetitions{1, 3, 100, 2, 3, 1, 2.0};
        return runAll(reps);
    }
    catch (const std::exception& error)
    {
        std::cerr << error.what() << std::endl;
        return 1;
    }
}
