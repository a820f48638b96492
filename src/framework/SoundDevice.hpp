#pragma once

#include "framework/Warning.hpp"

#include <memory>

namespace quelvo
{

/// Silences standard error and the program's warnings for its lifetime. The
/// sound libraries report a missing sound device on standard error from
/// several layers at once, dozens of lines for one fact; the caller says that
/// fact itself, once. Writes of other threads in the meantime are lost too,
/// so the scope is kept short.
class QuietStandardError
{
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int mSaved;
    ScopedWarningSink mDropWarnings;
};

/// True when the sound library has a device open to play on.
bool soundDeviceIsOpen();

/// Builds a T, whose construction makes the first sound objects and so opens
/// the sound device, and returns it when a device opened. Without a device
/// the T is destroyed again and null returned; nothing is printed either way.
template <typename T> std::unique_ptr<T> makeWithSoundDevice()
{
    const QuietStandardError quiet;
    auto object = std::make_unique<T>();
    if (!soundDeviceIsOpen())
        object.reset();
    return object;
}

} // namespace quelvo
