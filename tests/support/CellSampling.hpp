#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace quelvo::test
{

/// Asks `cell` for the letter of what shows, over and over for `seconds`: the letters in the
/// order they showed (one per change) and how many answers gave each.
inline std::pair<std::string, std::map<char, int>> sampleCells(const std::function<char()>& cell,
                                                               double seconds)
{
    using Clock = std::chrono::steady_clock;
    std::string order;
    std::map<char, int> counts;
    const Clock::time_point start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds)
    {
        const char shown = cell();
        ++counts[shown];
        if (order.empty() || order.back() != shown)
            order += shown;
    }
    return {order, counts};
}

} // namespace quelvo::test
