// A module that behaves as the GL driver does: on first use it makes one
// allocation behind pthread_once and keeps it in a global of its own, which
// it never frees. The sanitizer self-test loads it, uses it and closes it,
// so that the path on which a driver's allocation turns into a leak of an
// unknown module is taken on every machine, whatever the driver does there.
#include <pthread.h>

#include <cstdlib>

namespace
{

pthread_once_t once = PTHREAD_ONCE_INIT;
void* kept = nullptr;

void allocateOnce()
{
    kept = std::realloc(nullptr, 128);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int murvaneSelfTestModuleUse()
{
    pthread_once(&once, allocateOnce);
    return kept != nullptr ? 1 : 0;
}
