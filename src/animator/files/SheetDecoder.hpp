#pragma once

#include <SFML/Graphics/Image.hpp>

#include <future>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelvo
{

/// Decodes sheet images off the calling thread, one wanted at a time: a new
/// request supersedes the one still running, whose result is dropped, so the
/// last request wins and nothing arrives out of order.
class SheetDecoder
{
public:
    /// What a decode gave: the image, or nothing when the bytes do not decode.
    struct Result
    {
        std::string name;
        /// Held through a pointer: the graphics library's image is copied,
        /// never moved, and a sheet's pixels are worth one copy only.
        std::unique_ptr<sf::Image> image;
    };

    SheetDecoder() = default;
    /// Waits for the decodes still running.
    ~SheetDecoder() = default;
    SheetDecoder(const SheetDecoder&) = delete;
    SheetDecoder& operator=(const SheetDecoder&) = delete;

    /// Starts decoding `bytes` as the sheet `name`, superseding any request.
    void start(std::string name, std::vector<char> bytes);

    /// The result of the newest request once it is there (once), else nothing.
    std::optional<Result> take();

    /// Waits for the newest request and returns its result; nothing when
    /// there is none.
    std::optional<Result> wait();

    /// True while a request waits to be taken.
    bool isBusy() const { return mWanted.valid(); }

private:
    std::future<Result> mWanted;
    // Superseded decodes run to their end here; a future from std::async
    // would block the caller if it were dropped while running.
    std::list<std::future<Result>> mDropped;
};

} // namespace quelvo
