/*
 * Parses the text of a fixed-size buffer into an ordered list of plain and excluding terms and
 * matches names against them. The constructor fills the buffer and calls rebuild(); passes() reads
 * just the parsed terms, so an edit made through the buffer has no effect until rebuild() runs.
 */
#include "animator/model/TextFilter.hpp"

#include <algorithm>
#include <cstring>

namespace quelvo
{

namespace
{

char toUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool containsIgnoringCase(const std::string& haystack, const std::string& needle)
{
    const auto found =
        std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                    [](char a, char b) { return toUpperAscii(a) == toUpperAscii(b); });
    return found != haystack.end() || needle.empty();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

void copyTruncated(const std::string& text, char* buffer, std::size_t size)
{
    // Without room for the terminator there is nothing to write, and size - 1 would wrap round.
    if (size == 0)
        return;
    std::size_t length = std::min(text.size(), size - 1);
    // Back up over continuation bytes to the start of the cut character.
    if (length < text.size())
    {
        // text[length] is the first byte left out. "a" plus a two-byte character into 3 bytes
        // starts at length 2, finds a continuation byte there and ends at 1, keeping "a".
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, text.data(), length);
    std::memset(buffer + length, 0, size - length);
}

TextFilter::TextFilter(const std::string& text) : mBuffer(), mTerms(), mHasPlainTerms(false)
{
    copyTruncated(text, mBuffer, scBufferSize);
    rebuild();
}

void TextFilter::rebuild()
{
    mTerms.clear();
    mHasPlainTerms = false;
    const std::string text(mBuffer, strnlen(mBuffer, scBufferSize));
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t first = start;
        std::size_t last = end;
        while (first < last && isBlank(text[first]))
            ++first;
        while (last > first && isBlank(text[last - 1]))
            --last;
        if (first < last)
        {
            const bool exclude = text[first] == '-';
            // A lone "-" gives an excluding term with empty text, which matches whatever name
            // reaches it.
            mTerms.push_back(
                {text.substr(exclude ? first + 1 : first, last - (exclude ? first + 1 : first)),
                 exclude});
            mHasPlainTerms = mHasPlainTerms || !exclude;
        }
        start = end + 1;
    }
}

bool TextFilter::passes(const std::string& name) const
{
    for (const Term& term : mTerms)
    {
        if (containsIgnoringCase(name, term.text))
            return !term.exclude;
    }
    return !mHasPlainTerms;
}

} // namespace quelvo
