#include "animator/files/SheetDecoder.hpp"

#include <stb_image.h>

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace quelvo
{

struct SheetDecoder::Shared
{
    struct Request
    {
        std::uint64_t number = 0;
        std::string name;
        std::vector<char> bytes;
    };

    std::mutex mutex;
    std::condition_variable changed;
    /// The newest request's number; any other is superseded.
    std::uint64_t wanted = 0;
    /// A request not yet started; a newer one replaces it.
    std::optional<Request> waiting;
    /// The number of the request being decoded, 0 for none.
    std::uint64_t running = 0;
    /// The newest request's result, until taken.
    std::optional<Result> done;
    /// The decoder is gone: the worker ends after the decode it runs.
    bool abandoned = false;
    bool workerStarted = false;

    /// The worker's loop: one request at a time, until abandoned.
    void work();
};

void SheetDecoder::Shared::work()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        changed.wait(lock, [&] { return abandoned || waiting; });
        if (abandoned)
            return;
        Request request = std::move(*waiting);
        waiting.reset();
        running = request.number;
        lock.unlock();
        Result result = decode(std::move(request.name), request.bytes);
        // The bytes go before the lock is taken again: a superseded decode
        // holds nothing longer than its decode.
        request.bytes = std::vector<char>();
        lock.lock();
        running = 0;
        if (!abandoned && request.number == wanted)
            done = std::move(result);
        else
        {
            lock.unlock();
            result = Result();
            lock.lock();
        }
        changed.notify_all();
    }
}

SheetDecoder::SheetDecoder() : mShared(std::make_shared<Shared>()) {}

SheetDecoder::~SheetDecoder()
{
    const std::lock_guard<std::mutex> lock(mShared->mutex);
    mShared->abandoned = true;
    mShared->waiting.reset();
    mShared->done.reset();
    mShared->changed.notify_all();
}

void SheetDecoder::start(std::string name, std::vector<char> bytes)
{
    std::optional<Shared::Request> replaced;
    std::optional<Result> dropped;
    {
        const std::lock_guard<std::mutex> lock(mShared->mutex);
        replaced = std::move(mShared->waiting);
        dropped = std::move(mShared->done);
        mShared->done.reset();
        mShared->waiting = Shared::Request{++mShared->wanted, std::move(name), std::move(bytes)};
        if (!mShared->workerStarted)
        {
            // Detached: closing the program must not wait for a long decode.
            // The worker holds the shared state itself and ends on its own.
            std::thread([shared = mShared] { shared->work(); }).detach();
            mShared->workerStarted = true;
        }
        mShared->changed.notify_all();
    }
    // `replaced` and `dropped` free their memory here, outside the lock.
}

void SheetDecoder::cancel()
{
    std::optional<Shared::Request> replaced;
    std::optional<Result> dropped;
    const std::lock_guard<std::mutex> lock(mShared->mutex);
    replaced = std::move(mShared->waiting);
    mShared->waiting.reset();
    dropped = std::move(mShared->done);
    mShared->done.reset();
    ++mShared->wanted;
}

std::optional<SheetDecoder::Result> SheetDecoder::take()
{
    const std::lock_guard<std::mutex> lock(mShared->mutex);
    std::optional<Result> result = std::move(mShared->done);
    mShared->done.reset();
    return result;
}

std::optional<SheetDecoder::Result> SheetDecoder::wait()
{
    std::unique_lock<std::mutex> lock(mShared->mutex);
    const std::uint64_t wanted = mShared->wanted;
    mShared->changed.wait(lock,
                          [&] {
                              return mShared->done ||
                                     (!mShared->waiting && mShared->running != wanted) ||
                                     wanted == 0;
                          });
    std::optional<Result> result = std::move(mShared->done);
    mShared->done.reset();
    return result;
}

bool SheetDecoder::isBusy() const
{
    const std::lock_guard<std::mutex> lock(mShared->mutex);
    return mShared->done || mShared->waiting ||
           (mShared->running != 0 && mShared->running == mShared->wanted);
}

SheetDecoder::Result SheetDecoder::decode(std::string name, const std::vector<char>& bytes)
{
    // The image library's own loader, without its error stream: its words
    // are kept for the caller's thread instead.
    Result result{std::move(name), nullptr, {}};
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
    {
        result.messages.push_back("Failed to load image from memory. Reason: too large");
        return result;
    }
    if (bytes.empty())
    {
        result.messages.push_back("Failed to load image from memory, no data provided");
        return result;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* const pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                  static_cast<int>(bytes.size()), &width, &height,
                                                  &channels, STBI_rgb_alpha);
    if (pixels == nullptr || width <= 0 || height <= 0)
    {
        const char* const reason = stbi_failure_reason();
        result.messages.push_back(std::string("Failed to load image from memory. Reason: ") +
                                  (reason ? reason : "unknown"));
        stbi_image_free(pixels);
        return result;
    }
    result.image = std::make_unique<sf::Image>();
    result.image->create(static_cast<unsigned int>(width), static_cast<unsigned int>(height),
                         pixels);
    stbi_image_free(pixels);
    return result;
}

} // namespace quelvo
