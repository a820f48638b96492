#pragma once

#include <map>
#include <string>

namespace quelvo::bench
{

class TempTree;

/// What one run of runPacing printed.
struct PacingFigures
{
    double frames = 0.0;
    double wakes = 0.0;
    double cpu = 0.0;
    double moves = 0.0;
    double answered = 0.0;
    double wait = 0.0;
    double longest = 0.0;
};

/// Per mode ("paused", "playing", "input"): the program's loop, and the loop without pacing.
struct PacingResults
{
    std::map<std::string, PacingFigures> program;
    std::map<std::string, PacingFigures> unpaced;
};

/// Runs each mode of runPacing for `seconds` with both loops, each in a child process on
/// `tree`, whose settings it replaces.
PacingResults measurePacing(const TempTree& tree, double seconds);

/// The table of frames drawn and processor time, the program's loop beside the unpaced one.
void printPacingTable(const PacingResults& results, double seconds);

/// The animator run in real time for `seconds` once it shows the example sheet, with the pose
/// timed at 12 frames a second. `loop` "program" runs Application::iterate, the program's own
/// loop; "unpaced" runs the loop the program had before it drew only on change: the steps due,
/// then one frame every iteration, no sleep. `mode` "paused" clicks Pause and sends nothing
/// more, "playing" lets the pose play, "input" moves the pointer over the panel 20 times a
/// second. Prints "frames <frames per second>", "cpu <share of one core>", "wakes <loop
/// iterations per second>" (each one a wake-up from the loop's sleep), and for "input"
/// "moves <moves sent>", "answered <moves whose first step drew a frame>", and "wait" and
/// "longest", the median and longest seconds from a move to the end of that step's iteration.
/// Returns the exit status.
int runPacing(const std::string& tree, const char* argv0, const std::string& loop,
              const std::string& mode, double seconds);

} // namespace quelvo::bench
