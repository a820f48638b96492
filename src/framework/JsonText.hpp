#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace quelvo
{

/// How arrays are laid out in a JSON file's text.
enum class JsonArrays
{
    /// Every element on a line of its own, as the JSON library prints.
    OneElementALine,
    /// Arrays of numbers on one line (`[0, 1, 2, 3]`), as people write lists
    /// of frames or durations by hand; other arrays one element a line.
    NumbersOnOneLine,
};

/// How a message names the kind of `value`: "null", "a string", "a number",
/// "a boolean", "an array", "an object" (for either of the library's
/// document types).
template <typename Json> std::string jsonKind(const Json& value)
{
    if (value.is_null())
        return "null";
    const std::string name = value.type_name();
    return (name == "array" || name == "object" ? "an " : "a ") + name;
}

/// `document` as text: a 2-space indent, members in the document's (sorted)
/// order, strings as the JSON library writes them (UTF-8 unescaped; its type
/// error for a string that is not UTF-8), arrays laid out as `arrays` says.
/// With JsonArrays::OneElementALine the text is the library's own dump(2).
/// No final newline.
std::string jsonText(const nlohmann::json& document, JsonArrays arrays);

} // namespace quelvo
