#pragma once

#include <string>

namespace quelvo::bench
{

/// The fixed step the tool runs at.
constexpr double scStepSeconds = 1.0 / 60.0;

/// Name of the sheet the opening case reads, in the folder and in the archive.
constexpr const char* scBigSheetName = "big.png";

/// Steps the tool from InitState ("/skipLogos" true in the tree's settings) into the animator,
/// one fixed step and one drawn frame at a time without any pacing, checks that the window is
/// titled `expectedTitle`, then prints "rate <steps per second>" for each of `blocks` blocks of
/// `steps` steps. Runs in `tree`, which it makes the working directory. Returns the exit status.
int runAnimatorSteps(const std::string& tree, const char* argv0, int blocks, int steps,
                     const std::string& expectedTitle);

/// The floor of runAnimatorSteps: the same window showing one empty UI window where the panel
/// is and one sprite where the animator shows its cell, measured the same way.
int runFloorSteps(const std::string& tree, int blocks, int steps);

/// Times the animator opening `scBigSheetName` from the folder `folder` and from the archive
/// `archive` (paths relative to `tree`), against decoding the file with sf::Image and uploading
/// it to a texture; `rounds` rounds in rotating order, after one untimed round. Prints
/// "floor <s>", "folder <s>" and "archive <s>" lines. Returns the exit status.
int runOpenSheet(const std::string& tree, const char* argv0, const std::string& folder,
                 const std::string& archive, int rounds);

/// The animator, stepped and drawn as the main loop does, picks `scBigSheetName` in `folder`
/// while its pose plays; prints "stall <s>", the longest time between two drawn frames from the
/// pick until the sheet shows, and "shown <s>", the time the sheet took to show. `rounds`
/// rounds after one untimed round. Returns the exit status.
int runOpenStall(const std::string& tree, const char* argv0, const std::string& folder, int rounds);

} // namespace quelvo::bench
