#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace quelvo
{

/// A key of a settings document (a JSON pointer such as "/style/alpha")
/// parsed once, for keys that are read and written over and over: looking one
/// up then costs no parsing and no allocation.
class JsonKey
{
public:
    /// Parses `text`. Throws the JSON library's parse error for a malformed
    /// key (one that does not start with "/", or a "~" not followed by 0 or 1).
    explicit JsonKey(std::string text);

    /// The key as written.
    const std::string& text() const { return mText; }

    /// The key as the JSON library's pointer.
    const nlohmann::json::json_pointer& pointer() const { return mPointer; }

    /// The value at this key in `document`: the one the library's pointer
    /// look-up (contains, at) reaches. Null when there is none, and also
    /// where reaching it is more than a plain look-up: through an array by a
    /// token the library reads specially ("-", a leading zero, more than 9
    /// digits). Creates and changes nothing.
    nlohmann::json* find(nlohmann::json& document) const;

    /// The object in `document` of which this key names a member, reached
    /// as find() reaches a value; null when there is no such object (the
    /// key is empty, or the path before its last token does not lead to an
    /// object). Storing to a missing member creates only that member.
    nlohmann::json* parentObject(nlohmann::json& document) const;

    /// The key of parentObject(): the text before the last "/" (equal texts
    /// name the same path). Empty for a key of one token, and for the empty
    /// key, which has no parent.
    const std::string& parentText() const { return mParentText; }

    /// The value the tokens before the last lead to, reached as find()
    /// reaches a value; `document` for a key of one token, null for the
    /// empty key and where there is none.
    nlohmann::json* findParent(nlohmann::json& document) const;

    /// The value named by the last token in `parent` (the value
    /// findParent() gives), reached as find() reaches it.
    nlohmann::json* findIn(nlohmann::json& parent) const;

    /// The last token, unescaped (the member's name under parentObject());
    /// empty for the empty key.
    const std::string& lastName() const;

    /// Creates the value at this key in `document` as the library's creating
    /// access (document[pointer()]) creates it, and returns it (a null): a
    /// missing member is added; a null on the way becomes an object for a
    /// name and an array for an index; an array grows with nulls to an
    /// index. Null, with nothing created, where the value is there already
    /// (or the key is empty), and wherever that access would fail or read a
    /// token specially ("-", a refused index, a scalar on the way). Creating
    /// may move the elements of an array it grows.
    nlohmann::json* create(nlohmann::json& document) const;

private:
    struct Token
    {
        std::string name;
        // Whether the name is a plain array index, and which.
        bool isIndex;
        std::size_t index;
    };

    static nlohmann::json* step(nlohmann::json& value, const Token& token);

    std::string mText;
    std::string mParentText;
    nlohmann::json::json_pointer mPointer;
    std::vector<Token> mTokens;
};

} // namespace quelvo
