#pragma once

#include <iosfwd>
#include <memory>
#include <set>
#include <streambuf>
#include <string>
#include <utility>

namespace quelvo
{

/// Turns what a library writes to an error stream into the program's
/// warnings: one warning per line, each distinct line once per run, blank
/// lines dropped. A library that fails the same call every frame thus says
/// so once instead of flooding the terminal.
class LibraryErrors
{
public:
    /// Takes over `stream` (sf::err() in the program) until destroyed, then
    /// gives it back its own buffer; a last unfinished line is reported then.
    /// Lines equal to one of `harmless` are dropped.
    explicit LibraryErrors(std::ostream& stream, std::set<std::string> harmless = {});
    ~LibraryErrors();
    LibraryErrors(const LibraryErrors&) = delete;
    LibraryErrors& operator=(const LibraryErrors&) = delete;

private:
    class LineBuffer : public std::streambuf
    {
    public:
        explicit LineBuffer(std::set<std::string> harmless) : mSeen(std::move(harmless)) {}
        void finishLine();

    protected:
        int_type overflow(int_type character) override;

    private:
        std::string mLine;
        /// Lines already reported, and the harmless ones, reported from the start.
        std::set<std::string> mSeen;
    };

    std::ostream& mStream;
    std::unique_ptr<LineBuffer> mBuffer;
    std::streambuf* mPrevious;
};

} // namespace quelvo
