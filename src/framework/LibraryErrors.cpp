/*
 * Swaps a stream's buffer for one that gathers characters into lines and hands each new line to
 * warn; destruction puts the old buffer back first and then reports an unfinished line.
 */
#include "framework/LibraryErrors.hpp"

#include "framework/Warning.hpp"

#include <ostream>

namespace quelvo
{

LibraryErrors::LibraryErrors(std::ostream& stream, std::set<std::string> harmless)
    : mStream(stream), mBuffer(std::make_unique<LineBuffer>(std::move(harmless))),
      mPrevious(nullptr)
{
    mStream.flush();
    mPrevious = mStream.rdbuf(mBuffer.get());
}

LibraryErrors::~LibraryErrors()
{
    mStream.rdbuf(mPrevious);
    mBuffer->finishLine();
}

void LibraryErrors::LineBuffer::finishLine()
{
    const auto last = mLine.find_last_not_of(" \t\r");
    if (last != std::string::npos)
    {
        mLine.erase(last + 1);
        if (mSeen.insert(mLine).second)
            warn(mLine);
    }
    mLine.clear();
}

// No put area is ever set up, so each character written to the stream arrives here one at a time.
LibraryErrors::LineBuffer::int_type LibraryErrors::LineBuffer::overflow(int_type character)
{
    if (traits_type::eq_int_type(character, traits_type::eof()))
        return traits_type::not_eof(character);
    const char value = traits_type::to_char_type(character);
    if (value == '\n')
        finishLine();
    else
        mLine.push_back(value);
    return character;
}

} // namespace quelvo
