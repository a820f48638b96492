#pragma once

#include <SFML/Graphics/Image.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quelvo
{

/// Decodes sheet images off the calling thread, one wanted at a time, on one
/// worker of its own: at most one decode runs and one waits. A new request
/// replaces the one waiting (whose bytes are freed at once) and supersedes
/// the one running, which is dropped with everything it holds as soon as its
/// decode returns, so the last request wins and nothing arrives out of order.
///
/// The worker never writes to a shared stream: what the image library says
/// about a failed decode travels with the result, for the caller's thread.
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
        /// Lines the image library would have written to its error stream,
        /// one per entry, without line ends.
        std::vector<std::string> messages;
    };

    SheetDecoder();
    /// Abandons every request and returns at once, without waiting for the
    /// decode that runs: it ends on its own and frees what it holds.
    ~SheetDecoder();
    SheetDecoder(const SheetDecoder&) = delete;
    SheetDecoder& operator=(const SheetDecoder&) = delete;

    /// Starts decoding `bytes` as the sheet `name`, superseding any request.
    void start(std::string name, std::vector<char> bytes);

    /// Abandons every request: nothing arrives until the next start().
    void cancel();

    /// The result of the newest request once it is there (once), else nothing.
    std::optional<Result> take();

    /// Waits for the newest request and returns its result; nothing when
    /// there is none.
    std::optional<Result> wait();

    /// True while a request waits to be taken.
    bool isBusy() const;

    /// Decodes `bytes` on the calling thread, as the worker does. Exposed for
    /// measuring and testing; the messages are the result's.
    static Result decode(std::string name, const std::vector<char>& bytes);

private:
    struct Shared;
    // Shared with the worker, which keeps it alive for as long as it runs.
    std::shared_ptr<Shared> mShared;
};

} // namespace quelvo
