/*
 * Walks a pose through time by counting positions in its play order; entryAt turns a position into
 * the entry shown. playLength separates the two ways to play: 0 for a pose that loops, whose
 * positions wrap within a cycle, and otherwise the number of positions before it stops.
 * stepPoseClock gathers time in the PoseClock and leaves each move to advance, which changes the
 * position and sets `ended`.
 */
#include "animator/model/PoseClock.hpp"

#include <algorithm>

namespace quelvo
{

namespace
{

std::size_t cycleOf(const PlayedPose& pose)
{
    return cycleLength(pose.direction, pose.cells.size());
}

// Moves one position on; false when the pose came to its end instead.
bool advance(std::size_t length, std::size_t cycle, PoseClock& clock)
{
    // With a length of 4 the positions are 0 to 3; a move from 3 stays at 3 and ends the pose. A
    // position already beyond the end is pulled back to the last one.
    if (length > 0 && clock.position + 1 >= length)
    {
        clock.position = length - 1;
        clock.ended = true;
        return false;
    }
    clock.position += 1;
    // A looping pose stays within one cycle, so the count never runs out.
    if (length == 0)
        clock.position %= cycle;
    return true;
}

} // namespace

std::size_t playLength(const PlayedPose& pose)
{
    const std::size_t count = pose.cells.size();
    if (pose.loop || count == 0)
        return 0;
    // The extra position is the return to the first entry: two repeats of a cycle of 4 positions
    // play 2 * 4 + 1 = 9. A single entry has nothing to return from.
    const std::size_t back = isPingPong(pose.direction) && count > 1 ? 1 : 0;
    return pose.repeat * cycleOf(pose) + back;
}

std::size_t entryAt(const PlayedPose& pose, std::size_t position)
{
    return entryAt(pose.direction, pose.cells.size(), position);
}

std::size_t positionOf(const PlayedPose& pose, std::size_t entry)
{
    return positionOf(pose.direction, pose.cells.size(), entry);
}

std::vector<std::size_t> playOrder(const PlayedPose& pose)
{
    std::vector<std::size_t> order;
    if (pose.cells.empty())
        return order;
    const std::size_t length = pose.loop ? cycleOf(pose) : playLength(pose);
    for (std::size_t position = 0; position < length; ++position)
        order.push_back(entryAt(pose, position));
    return order;
}

Neighbours neighboursAt(const PlayedPose& pose, std::size_t position)
{
    Neighbours around;
    if (pose.cells.size() < 2)
        return around;
    const std::size_t cycle = cycleOf(pose);
    const std::size_t length = playLength(pose);
    if (pose.loop)
    {
        // Position 0 has the cycle's last position before it, as if a cycle had already played.
        const std::size_t at = position % cycle;
        around.previous = static_cast<long long>(entryAt(pose, at == 0 ? cycle - 1 : at - 1));
        around.next = static_cast<long long>(entryAt(pose, at + 1));
        return around;
    }
    // A position past the end counts as the last one, so it has a previous entry but no next.
    const std::size_t at = std::min(position, length - 1);
    if (at > 0)
        around.previous = static_cast<long long>(entryAt(pose, at - 1));
    if (at + 1 < length)
        around.next = static_cast<long long>(entryAt(pose, at + 1));
    return around;
}

std::size_t movedBy(const PlayedPose& pose, std::size_t position, std::int64_t delta)
{
    if (pose.cells.empty())
        return 0;
    if (pose.loop)
    {
        const auto cycle = static_cast<std::int64_t>(cycleOf(pose));
        // The remainder of a negative delta is negative, so one cycle is added before the last
        // remainder. From position 1 in a cycle of 4, a delta of -6 gives (1 - 2 + 4) % 4 = 3.
        const std::int64_t moved =
            (static_cast<std::int64_t>(position % static_cast<std::size_t>(cycle)) + delta % cycle +
             cycle) %
            cycle;
        return static_cast<std::size_t>(moved);
    }
    const auto last = static_cast<std::int64_t>(playLength(pose)) - 1;
    const std::int64_t at = std::min<std::int64_t>(static_cast<std::int64_t>(position), last);
    // Delta is compared with the room left before it is added, so a large step forward cannot
    // overflow. With last 8 and position 6, a delta of 5 gives 8 and one of -10 gives 0.
    return static_cast<std::size_t>(std::clamp<std::int64_t>(
        delta > 0 ? (delta > last - at ? last : at + delta) : (-delta > at ? 0 : at + delta), 0,
        last));
}

void stepPoseClock(const PlayedPose& pose, double seconds, int frameSpeed, int playbackPercent,
                   PoseClock& clock)
{
    const std::size_t cycle = cycleOf(pose);
    const std::size_t length = playLength(pose);
    if (!pose.timed)
    {
        // In single precision, as the Frame Speed clock has always counted.
        float elapsed = static_cast<float>(clock.elapsed) + static_cast<float>(seconds);
        // Speed 0 gives an infinite interval: the clock never reaches it.
        const float interval = 1.f / static_cast<float>(frameSpeed);
        // A single test rather than a loop: the surplus stays gathered for the next step. A
        // negative speed gives a negative interval, which time counted up from zero has already
        // reached.
        if (elapsed >= interval)
        {
            elapsed -= interval;
            advance(length, cycle, clock);
        }
        clock.elapsed = elapsed;
        return;
    }

    if (playbackPercent <= 0)
        return;
    // Seconds become milliseconds scaled by the percentage: 0.016 s at 50 percent adds 8.
    clock.elapsed += seconds * 1000.0 * playbackPercent / 100.0;
    // Durations far shorter than a step could keep this loop busy for long;
    // past this many moves in one step the surplus is dropped.
    constexpr int scMaxMoves = 100000;
    for (int moves = 0; moves < scMaxMoves; ++moves)
    {
        // Looked up again after each move, since the entry has changed. With 50 ms gathered and
        // entries of 20 ms, the clock moves twice and keeps 10.
        const double duration = pose.durations[entryAt(pose, clock.position)];
        if (clock.elapsed < duration)
            return;
        clock.elapsed -= duration;
        if (!advance(length, cycle, clock))
            return;
    }
    clock.elapsed = 0.0;
}

bool standsStill(const PlayedPose& pose, int frameSpeed, int playbackPercent)
{
    return pose.timed ? playbackPercent <= 0 : frameSpeed == 0;
}

std::vector<double> showTimes(const PlayedPose& pose, const std::vector<std::size_t>& order,
                              int frameSpeed, int playbackPercent, int updatesPerSecond)
{
    std::vector<double> seconds;
    for (std::size_t entry : order)
    {
        // Milliseconds over 1000, times 100 over the percentage, comes to this: 200 ms at 50
        // percent shows for 200 / 10 / 50 = 0.4 s. A standing pose would divide by zero, so
        // callers ask standsStill first.
        if (pose.timed)
            seconds.push_back(pose.durations[entry] / 10.0 / playbackPercent);
        else
            seconds.push_back(1.0 / (frameSpeed < 0 ? updatesPerSecond : frameSpeed));
    }
    return seconds;
}

} // namespace quelvo
