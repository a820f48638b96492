#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace quelvo
{

// The optional timing members of a pose: "durations" (milliseconds, one per
// entry of "frames"), "duration" (one for all), "direction" and "repeat" (how
// many times a pose that does not loop plays before it stops; 1 without it).
// A pose without them plays its frames forward, each for one Frame Speed
// interval, as it always has. These read and check the members; PlayModel
// holds what they say and PoseClock walks a pose by it.

/// The order in which a pose walks through its frames.
enum class Direction
{
    Forward,         ///< 0 1 2 3 0 1 ...
    Reverse,         ///< 3 2 1 0 3 2 ...
    PingPong,        ///< 0 1 2 3 2 1 0 1 ... (the end frames are not repeated)
    PingPongReverse, ///< 3 2 1 0 1 2 3 2 ...
};

/// The pose's "direction"; Forward when it has none. The pose must have passed
/// timingProblem().
Direction directionOf(const nlohmann::json& pose);

/// How "direction" spells `direction` ("pingpong_reverse").
const char* directionName(Direction direction);

/// How many positions one pass over `count` frames takes: `count`, or
/// 2 * count - 2 for a ping-pong of two frames or more.
std::size_t cycleLength(Direction direction, std::size_t count);

/// Whether `direction` goes there and back (either ping-pong).
bool isPingPong(Direction direction);

/// The entry of "frames" shown at `position` (counted from the start of play)
/// of `count` frames walked in `direction`. `count` must be at least 1.
std::size_t entryAt(Direction direction, std::size_t count, std::size_t position);

/// The first position of a cycle that shows `entry`.
std::size_t positionOf(Direction direction, std::size_t count, std::size_t entry);

/// True when the pose has "durations" or "duration": it is timed by them
/// rather than by Frame Speed.
bool isTimed(const nlohmann::json& pose);

/// How long entry `entry` of a timed pose shows, in milliseconds.
double durationOf(const nlohmann::json& pose, std::size_t entry);

/// What is wrong with the timing members of pose `who` ("Style/pose"):
/// "durations" not an array of positive numbers as long as "frames",
/// "duration" not a positive number, "direction" not one of "forward",
/// "reverse", "pingpong", "pingpong_reverse", "repeat" not a whole number of
/// at least 1. The text names the pose and the key; empty when all is well or
/// the pose has none of them. The pose must have passed poseProblem().
std::string timingProblem(const std::string& who, const nlohmann::json& pose);

} // namespace quelvo
