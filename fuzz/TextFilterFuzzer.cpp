// The file filter against any filter text and any names, checked against a
// plain reading of its rules; and the UTF-8-safe cut into fixed fields.
//
// Input: NUL-separated parts. The first is the filter text, the second a text
// typed into the field afterwards, the rest are names. A crash, a sanitizer
// report or an answer that differs from the rules is a finding.

#include "FuzzSupport.hpp"
#include "animator/model/TextFilter.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using quelvo::TextFilter;
using namespace quelvo::fuzz;

namespace
{

std::vector<std::string> splitAll(std::string_view all)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t nul = all.find('\0', start);
        parts.emplace_back(all.substr(start, nul - start));
        if (nul == std::string_view::npos)
            return parts;
        start = nul + 1;
    }
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// What copyTruncated keeps of `text` in `size` bytes: the longest prefix that
// fits with its terminator and is followed by the start of a character (or
// by nothing).
std::string expectedCut(const std::string& text, std::size_t size)
{
    if (size == 0)
        return "";
    for (std::size_t length = std::min(text.size(), size - 1); length > 0; --length)
    {
        if (length == text.size() || !isContinuation(text[length]))
            return text.substr(0, length);
    }
    return "";
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool containsIgnoringCase(const std::string& name, const std::string& term)
{
    if (term.size() > name.size())
        return false;
    for (std::size_t at = 0; at + term.size() <= name.size(); ++at)
    {
        bool same = true;
        for (std::size_t i = 0; i < term.size() && same; ++i)
            same = upper(name[at + i]) == upper(term[i]);
        if (same)
            return true;
    }
    return false;
}

// The rules as the filter documents them, read from the field's text.
bool expectedPass(const std::string& fieldText, const std::string& name)
{
    bool anyPlain = false;
    std::size_t start = 0;
    while (start <= fieldText.size())
    {
        std::size_t end = fieldText.find(',', start);
        if (end == std::string::npos)
            end = fieldText.size();
        std::string term = fieldText.substr(start, end - start);
        start = end + 1;
        const std::size_t first = term.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        term = term.substr(first, term.find_last_not_of(" \t") - first + 1);
        const bool exclude = term[0] == '-';
        if (exclude)
            term.erase(0, 1);
        else
            anyPlain = true;
        if (containsIgnoringCase(name, term))
            return !exclude;
    }
    return !anyPlain;
}

// The field's text: the cut text up to its first NUL, as the field shows it.
std::string fieldTextOf(const std::string& text)
{
    const std::string cut = expectedCut(text, TextFilter::scBufferSize);
    return cut.substr(0, cut.find('\0'));
}

void checkFilter(TextFilter& filter, const std::string& fieldText,
                 const std::vector<std::string>& names)
{
    FUZZ_REQUIRE(filter.getText() == fieldText);
    for (const std::string& name : names)
        FUZZ_REQUIRE(filter.passes(name) == expectedPass(fieldText, name));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> parts =
        splitAll(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string& text = parts[0];
    const std::string typed = parts.size() > 1 ? parts[1] : std::string();
    const std::vector<std::string> names(parts.begin() + std::min<std::size_t>(parts.size(), 2),
                                         parts.end());

    TextFilter filter(text);
    checkFilter(filter, fieldTextOf(text), names);

    // The field edited in place, as the UI's text field does, then re-read.
    quelvo::copyTruncated(typed, filter.getBuffer(), TextFilter::scBufferSize);
    filter.rebuild();
    checkFilter(filter, fieldTextOf(typed), names);

    // Cuts into every small field size; the field is allocated to its exact
    // size so that a write past it is caught.
    for (std::size_t fieldSize = 0; fieldSize <= std::min<std::size_t>(text.size() + 2, 40);
         ++fieldSize)
    {
        const auto field = std::make_unique<char[]>(fieldSize);
        quelvo::copyTruncated(text, field.get(), fieldSize);
        if (fieldSize == 0)
            continue;
        const std::string expected = expectedCut(text, fieldSize);
        FUZZ_REQUIRE(std::memcmp(field.get(), expected.data(), expected.size()) == 0);
        FUZZ_REQUIRE(std::all_of(field.get() + expected.size(), field.get() + fieldSize,
                                 [](char c) { return c == '\0'; }));
    }
    return 0;
}
