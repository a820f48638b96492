#include "framework/SoundDevice.hpp"

#include <AL/alc.h>
#include <SFML/System/Err.hpp>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quelvo
{

// Warnings raised while quiet (the library's error stream goes through them)
// are dropped with the rest.
QuietStandardError::QuietStandardError() : mSaved(-1), mDropWarnings([](const std::string&) {})
{
    std::fflush(stderr);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0)
        return;
    mSaved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (mSaved >= 0 && ::dup2(nowhere, STDERR_FILENO) < 0)
    {
        ::close(mSaved);
        mSaved = -1;
    }
    ::close(nowhere);
}

QuietStandardError::~QuietStandardError()
{
    sf::err().flush();
    std::fflush(stderr);
    if (mSaved >= 0)
    {
        ::dup2(mSaved, STDERR_FILENO);
        ::close(mSaved);
    }
}

bool soundDeviceIsOpen()
{
    return alcGetCurrentContext() != nullptr;
}

} // namespace quelvo
