/*
 * Checks a pose's optional timing members and turns play positions into frame entries and back.
 * timingProblem() runs first, since directionOf() and durationOf() read the JSON without testing
 * its types and throw where a value is of the wrong kind. The walking order itself is plain
 * arithmetic on a direction and a frame count: cycleLength() gives the period and entryAt() folds
 * a position into it. One table of spellings serves the check and the conversions both ways.
 */
#include "animator/model/PoseTiming.hpp"

#include "framework/JsonConversions.hpp"
#include "framework/JsonText.hpp"

#include <cmath>
#include <utility>

namespace quelvo
{

namespace
{

// The message in memberProblem() lists these spellings by hand, so a new direction needs both
// places changed.
const std::pair<const char*, Direction> scDirections[] = {
    {"forward", Direction::Forward},
    {"reverse", Direction::Reverse},
    {"pingpong", Direction::PingPong},
    {"pingpong_reverse", Direction::PingPongReverse},
};

bool isReversed(Direction direction)
{
    return direction == Direction::Reverse || direction == Direction::PingPongReverse;
}

bool isPositiveNumber(const nlohmann::json& value)
{
    // is_number() must come first, because get<double>() throws on a string or array. NaN fails
    // the comparison, and infinity needs the isfinite() test.
    return value.is_number() && value.get<double>() > 0.0 && std::isfinite(value.get<double>());
}

// The kind of `value` as a sentence says it.
std::string kindOf(const nlohmann::json& value)
{
    // A number is quoted by value, since "a number" would not tell the user why -5 was refused.
    if (value.is_number())
        return "the number " + value.dump();
    return jsonKind(value);
}

std::string durationsProblem(const nlohmann::json& pose)
{
    const nlohmann::json& durations = pose.at("durations");
    if (!durations.is_array())
        return "'durations' must be an array, is " + kindOf(durations);
    // A null "frames" has size 0, so only an empty "durations" fits it.
    const std::size_t frames = pose.at("frames").size();
    if (durations.size() != frames)
        return "'durations' must have one entry per frame (" + std::to_string(frames) + "), has " +
               std::to_string(durations.size());
    for (std::size_t i = 0; i < durations.size(); ++i)
    {
        if (!isPositiveNumber(durations[i]))
            return "'durations' entry " + std::to_string(i) +
                   " must be a positive number of milliseconds, is " + kindOf(durations[i]);
    }
    return "";
}

std::string memberProblem(const nlohmann::json& pose, const char* key)
{
    const auto member = pose.find(key);
    if (member == pose.end())
        return "";
    const std::string name = std::string("'") + key + "'";
    // This key takes the whole pose, as its length is compared with "frames"; the other keys are
    // judged by their own value.
    if (std::string(key) == "durations")
        return durationsProblem(pose);
    if (std::string(key) == "duration")
        return isPositiveNumber(*member)
                   ? ""
                   : name + " must be a positive number of milliseconds, is " + kindOf(*member);
    if (std::string(key) == "direction")
    {
        for (const auto& [text, direction] : scDirections)
        {
            if (member->is_string() && member->get<std::string>() == text)
                return "";
        }
        return name +
               " must be \"forward\", \"reverse\", \"pingpong\" or \"pingpong_reverse\", is " +
               (member->is_string() ? "\"" + member->get<std::string>() + "\"" : kindOf(*member));
    }
    // "repeat"
    const bool whole = member->is_number() && member->get<double>() >= 1.0 &&
                       member->get<double>() == std::floor(member->get<double>()) &&
                       member->get<double>() <= 1e9;
    // A real such as 3.0 counts as whole and 2.5 does not; the bound of 1e9 still fits a 32-bit
    // int.
    return whole ? "" : name + " must be a whole number of at least 1, is " + kindOf(*member);
}

} // namespace

bool isPingPong(Direction direction)
{
    return direction == Direction::PingPong || direction == Direction::PingPongReverse;
}

Direction directionOf(const nlohmann::json& pose)
{
    const auto member = pose.find("direction");
    if (member == pose.end())
        return Direction::Forward;
    const std::string text = member->get<std::string>();
    for (const auto& [name, direction] : scDirections)
    {
        if (text == name)
            return direction;
    }
    return Direction::Forward;
}

const char* directionName(Direction direction)
{
    for (const auto& [name, value] : scDirections)
    {
        if (value == direction)
            return name;
    }
    return "forward";
}

std::size_t cycleLength(Direction direction, std::size_t count)
{
    // Four frames give 2 * 4 - 2 = 6 positions (0 1 2 3 2 1). A single frame would give 0, which
    // entryAt() divides by, so it keeps its plain count.
    return isPingPong(direction) && count > 1 ? 2 * count - 2 : count;
}

std::size_t entryAt(Direction direction, std::size_t count, std::size_t position)
{
    const std::size_t cycle = cycleLength(direction, count);
    const std::size_t at = position % cycle;
    // Past the last frame the walk turns back: with 4 frames and a cycle of 6, position 4 gives 6
    // - 4 = 2. The reversed directions mirror that result, here to 4 - 1 - 2 = 1.
    const std::size_t forward = at < count ? at : cycle - at;
    return isReversed(direction) ? count - 1 - forward : forward;
}

std::size_t positionOf(Direction direction, std::size_t count, std::size_t entry)
{
    // This lies on the outward leg, where a ping-pong shows the entry first. `entry` must be below
    // `count`, or the unsigned subtraction wraps.
    return isReversed(direction) ? count - 1 - entry : entry;
}

bool isTimed(const nlohmann::json& pose)
{
    return pose.contains("durations") || pose.contains("duration");
}

double durationOf(const nlohmann::json& pose, std::size_t entry)
{
    const auto durations = pose.find("durations");
    // "durations" wins when a pose has both keys. An entry past its end, or a pose with neither
    // key, makes at() throw.
    if (durations != pose.end())
        return durations->at(entry).get<double>();
    return pose.at("duration").get<double>();
}

std::string timingProblem(const std::string& who, const nlohmann::json& pose)
{
    // Only the first problem in this order is reported.
    for (const char* key : {"durations", "duration", "direction", "repeat"})
    {
        if (std::string problem = memberProblem(pose, key); !problem.empty())
            return who + ": " + problem;
    }
    return "";
}

} // namespace quelvo
