#include "animator/files/SheetDecoder.hpp"

#include <chrono>

namespace quelvo
{

namespace
{

bool isReady(const std::future<SheetDecoder::Result>& future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

void SheetDecoder::start(std::string name, std::vector<char> bytes)
{
    mDropped.remove_if(isReady);
    if (mWanted.valid())
        mDropped.push_back(std::move(mWanted));
    mWanted = std::async(std::launch::async,
                         [name = std::move(name), bytes = std::move(bytes)]
                         {
                             Result result{name, std::make_unique<sf::Image>()};
                             if (bytes.empty() ||
                                 !result.image->loadFromMemory(bytes.data(), bytes.size()))
                                 result.image.reset();
                             return result;
                         });
}

std::optional<SheetDecoder::Result> SheetDecoder::take()
{
    mDropped.remove_if(isReady);
    if (!mWanted.valid() || !isReady(mWanted))
        return std::nullopt;
    return mWanted.get();
}

std::optional<SheetDecoder::Result> SheetDecoder::wait()
{
    if (!mWanted.valid())
        return std::nullopt;
    mWanted.wait();
    return take();
}

} // namespace quelvo
