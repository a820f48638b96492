/*
 * Parses a JSON pointer once into unescaped tokens, so that later look-ups walk the document token
 * by token instead of parsing text. The look-ups share one stepping rule and report a path they
 * cannot follow as null, while creation first walks as far as the document goes, then checks the
 * rest of the path, then builds it. The pointers handed out lead into the caller's document and
 * hold only while its containers keep their elements in place.
 */
#include "framework/JsonKey.hpp"

#include <algorithm>
#include <utility>

namespace quelvo
{

namespace
{

// A token's text with the pointer syntax's escapes undone; the key has been
// parsed already, so every "~" is followed by 0 or 1.
std::string unescaped(const std::string& text, std::size_t start, std::size_t end)
{
    std::string name;
    name.reserve(end - start);
    for (std::size_t i = start; i < end; ++i)
    {
        // One pass from left to right keeps an escaped tilde from joining what follows it: "~01"
        // gives "~1", not "/".
        if (text[i] == '~')
        {
            name += text[i + 1] == '1' ? '/' : '~';
            ++i;
        }
        else
            name += text[i];
    }
    return name;
}

} // namespace

// The parent text of "/style/alpha" is "/style", and that of "/alpha" is empty. A malformed key
// throws while mPointer is built, before the token loop runs.
JsonKey::JsonKey(std::string text)
    : mText(std::move(text)), mParentText(mText.substr(0, mText.empty() ? 0 : mText.rfind('/'))),
      mPointer(mText)
{
    // The tokens are what the parsed pointer holds, which it does not show.
    for (std::size_t start = 1; start <= mText.size() && !mText.empty();)
    {
        // A trailing "/" still yields a last token with an empty name, since start may equal the
        // text's size.
        const std::size_t end = std::min(mText.find('/', start), mText.size());
        Token token{unescaped(mText, start, end), false, 0};
        const bool digitsOnly =
            !token.name.empty() && std::all_of(token.name.begin(), token.name.end(),
                                               [](char c) { return c >= '0' && c <= '9'; });
        // At most nine digits also keeps std::stoul below from overflowing.
        token.isIndex = digitsOnly && token.name.size() <= 9 &&
                        (token.name.size() == 1 || token.name[0] != '0');
        if (token.isIndex)
            token.index = std::stoul(token.name);
        mTokens.push_back(std::move(token));
        start = end + 1;
    }
}

nlohmann::json* JsonKey::step(nlohmann::json& value, const Token& token)
{
    // The object case comes first, so a token such as "0" names a member in an object and an
    // element only in an array.
    if (value.is_object())
    {
        const auto member = value.find(token.name);
        return member == value.end() ? nullptr : &*member;
    }
    if (value.is_array() && token.isIndex && token.index < value.size())
        return &value[token.index];
    return nullptr;
}

nlohmann::json* JsonKey::findParent(nlohmann::json& document) const
{
    if (mTokens.empty())
        return nullptr;
    nlohmann::json* value = &document;
    for (std::size_t i = 0; value && i + 1 < mTokens.size(); ++i)
        value = step(*value, mTokens[i]);
    return value;
}

nlohmann::json* JsonKey::find(nlohmann::json& document) const
{
    if (mTokens.empty())
        return &document;
    nlohmann::json* parent = findParent(document);
    return parent ? findIn(*parent) : nullptr;
}

nlohmann::json* JsonKey::findIn(nlohmann::json& parent) const
{
    return mTokens.empty() ? nullptr : step(parent, mTokens.back());
}

nlohmann::json* JsonKey::parentObject(nlohmann::json& document) const
{
    if (mTokens.empty())
        return nullptr;
    nlohmann::json* parent = findParent(document);
    return parent && parent->is_object() ? parent : nullptr;
}

nlohmann::json* JsonKey::create(nlohmann::json& document) const
{
    nlohmann::json* value = &document;
    std::size_t first = 0;
    while (first < mTokens.size())
    {
        nlohmann::json* const next = step(*value, mTokens[first]);
        if (!next)
            break;
        value = next;
        ++first;
    }
    if (first == mTokens.size())
        return nullptr;

    // Checked before anything changes: from the first missing value on, the
    // library makes a null a container by the next token, and a token of
    // digits only that is no index, or "-", would be read specially.
    for (std::size_t i = first; i < mTokens.size(); ++i)
    {
        // An existing object takes any token as a member name, even "-" or "01".
        if (i == first && value->is_object())
            continue;
        const bool isArray = i == first && value->is_array();
        if (!isArray && i == first && !value->is_null())
            return nullptr;
        const std::string& name = mTokens[i].name;
        const bool digitsOnly =
            std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!mTokens[i].isIndex && (isArray || digitsOnly || name == "-"))
            return nullptr;
    }
    // With {"a":null} and the key "/a/0/b", the walk stops at the null with first at 1; the null
    // becomes an array, its element 0 an object, and the result is {"a":[{"b":null}]}.
    for (std::size_t i = first; i < mTokens.size(); ++i)
    {
        const Token& token = mTokens[i];
        if (value->is_null())
            *value = token.isIndex ? nlohmann::json::array() : nlohmann::json::object();
        value = value->is_object() ? &(*value)[token.name] : &(*value)[token.index];
    }
    return value;
}

const std::string& JsonKey::lastName() const
{
    // Static, because the returned reference must outlive the call.
    static const std::string scNone;
    return mTokens.empty() ? scNone : mTokens.back().name;
}

} // namespace quelvo
