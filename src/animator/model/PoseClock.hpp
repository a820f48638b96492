#pragma once

#include "animator/model/PlayModel.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quelvo
{

// The one clock of a pose: which entry plays at a time, in the pose's
// direction, by its durations or by Frame Speed, looping or stopping after
// its repeats. Playback, the all-poses view, the onion skin, the Sheet view
// and the export all walk a pose through these functions only.

/// Where a playing pose is: its position in the play order, the time gathered
/// towards the next position, and whether it came to its end.
struct PoseClock
{
    std::size_t position = 0;
    double elapsed = 0.0; ///< seconds for Frame Speed, milliseconds for durations
    bool ended = false;
};

/// How many positions the pose plays in all before it stops: a pose that
/// does not loop plays "repeat" cycles, and a ping-pong comes back to its
/// first entry at the end. 0 for a pose that loops (it never stops) and for
/// a pose without entries.
std::size_t playLength(const PlayedPose& pose);

/// The entry the pose shows at `position` (counted from the start of play).
/// The pose must have entries.
std::size_t entryAt(const PlayedPose& pose, std::size_t position);

/// The first position of a cycle that shows `entry`.
std::size_t positionOf(const PlayedPose& pose, std::size_t entry);

/// The entries in the order the pose plays them: one cycle of a pose that
/// loops, every position of one that stops. Empty without entries.
std::vector<std::size_t> playOrder(const PlayedPose& pose);

/// The entries shown just before and just after `position`: across the end
/// of a cycle when the pose loops; -1 where there is none (before the start
/// or past the end of a pose that stops, and for a pose of fewer than two
/// entries).
struct Neighbours
{
    long long previous = -1;
    long long next = -1;
};
Neighbours neighboursAt(const PlayedPose& pose, std::size_t position);

/// `position` moved by `delta` positions: within one cycle, wrapping, for a
/// pose that loops; within its play, stopping at either end, for one that
/// stops. 0 without entries.
std::size_t movedBy(const PlayedPose& pose, std::size_t position, std::int64_t delta);

/// The program's update steps a second: a negative Frame Speed moves the
/// clock at every one of them, and exports time such a pose by it.
constexpr int scUpdatesPerSecond = 60;

/// One update step of `seconds` of a pose with entries. Without durations
/// the clock moves at most one position per step, once 1 / frameSpeed
/// seconds have gathered (speed 0 stands still; a negative speed moves every
/// step). With durations it gathers the step's time scaled by
/// `playbackPercent` (100 = as authored, 0 or less stands still) and moves
/// on each time the current entry's duration has passed, several entries in
/// one step if need be. At the end of a pose that does not loop it stops on
/// the last position with `ended` set.
void stepPoseClock(const PlayedPose& pose, double seconds, int frameSpeed, int playbackPercent,
                   PoseClock& clock);

/// True when the pose, at these speeds, stands still (Frame Speed 0 for an
/// untimed pose, Playback Speed 0 or less for a timed one).
bool standsStill(const PlayedPose& pose, int frameSpeed, int playbackPercent);

/// How long, in seconds, each entry of `order` shows: its duration scaled
/// by `playbackPercent` for a timed pose, one Frame Speed interval otherwise
/// (a negative speed stepping at every update of `updatesPerSecond`). The
/// pose must not stand still.
std::vector<double> showTimes(const PlayedPose& pose, const std::vector<std::size_t>& order,
                              int frameSpeed, int playbackPercent, int updatesPerSecond);

} // namespace quelvo
