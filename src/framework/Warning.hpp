#pragma once

#include <functional>
#include <string>

namespace quelvo
{

/// Where the program's warnings go: one line each, about something the user
/// should know that did not stop the run (a setting replaced, a file that
/// could not be written or read). Standard error unless a sink is installed.
using WarningSink = std::function<void(const std::string& line)>;

/// Reports `line` (no trailing newline) to the current sink.
void warn(const std::string& line);

/// Sends every warning to `sink` for the lifetime of the object, then puts
/// the previous sink back. Scopes nest.
class ScopedWarningSink
{
public:
    explicit ScopedWarningSink(WarningSink sink);
    ~ScopedWarningSink();
    ScopedWarningSink(const ScopedWarningSink&) = delete;
    ScopedWarningSink& operator=(const ScopedWarningSink&) = delete;

private:
    WarningSink mPrevious;
};

} // namespace quelvo
