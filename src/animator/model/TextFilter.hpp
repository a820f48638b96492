#pragma once

#include <string>
#include <vector>

namespace quelvo
{

/// A comma-separated list of terms that names are matched against, as the
/// file list's filter field and the sheet-extension filter use it:
/// - terms are trimmed of spaces and tabs, empty ones skipped;
/// - a term matches a name that contains it, ASCII letters in any case;
/// - terms are tried in order and the first match decides: a plain term
///   lets the name through, a term starting with "-" keeps it out;
/// - a name no term matches passes only when there is no plain term.
class TextFilter
{
public:
    /// Room of the text field, terminator included.
    static constexpr std::size_t scBufferSize = 256;

    /// A filter over `text`, cut to the field's room on a character boundary.
    explicit TextFilter(const std::string& text = "");

    /// True when `name` passes.
    bool passes(const std::string& name) const;

    /// Re-reads the terms after the text field has been edited in place.
    void rebuild();

    /// The text as typed.
    std::string getText() const { return mBuffer; }

    /// The editable field (scBufferSize bytes, NUL-terminated).
    char* getBuffer() { return mBuffer; }

private:
    struct Term
    {
        std::string text;
        bool exclude;
    };

    char mBuffer[scBufferSize];
    std::vector<Term> mTerms;
    bool mHasPlainTerms;
};

/// Copies `text` into `buffer` of `size` bytes, cutting it on a UTF-8
/// character boundary so a cut never leaves half a character behind.
void copyTruncated(const std::string& text, char* buffer, std::size_t size);

} // namespace quelvo
