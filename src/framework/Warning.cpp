#include "framework/Warning.hpp"

#include <iostream>
#include <utility>

namespace quelvo
{

namespace
{

// The one sink of the process: warnings come from every layer, none of which
// should need a handle to a logger passed down to it.
WarningSink& currentSink()
{
    static WarningSink sink;
    return sink;
}

} // namespace

void warn(const std::string& line)
{
    if (const WarningSink& sink = currentSink())
        sink(line);
    else
        std::cerr << line << std::endl;
}

ScopedWarningSink::ScopedWarningSink(WarningSink sink)
    : mPrevious(std::exchange(currentSink(), std::move(sink)))
{
}

ScopedWarningSink::~ScopedWarningSink()
{
    currentSink() = std::move(mPrevious);
}

} // namespace quelvo
