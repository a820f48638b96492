#pragma once

#include "framework/JsonText.hpp"

#include <SFML/System/Vector2.hpp>
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace quelvo
{

/// Deepest nesting of arrays and objects that readJson accepts. Every file the
/// program reads is a few levels deep; a deeper one is refused before the JSON
/// library's recursive code sees it.
constexpr int scMaxJsonDepth = 512;

/// Reads the whole file at `path` and parses its first JSON value (a leading
/// UTF-8 byte-order mark is skipped, text after the value is ignored).
/// Throws std::runtime_error "readJson - Failed to read <path>" when the file
/// cannot be opened, std::runtime_error "readJson - Failed to parse <path>"
/// when it nests deeper than scMaxJsonDepth, and the JSON library's parse
/// error when it is not JSON.
nlohmann::json readJson(const std::string& path);

/// Writes `document` to `path`: pretty-printed with a 2-space indent, members
/// sorted, UTF-8 unescaped, arrays laid out as `arrays` says (jsonText), one
/// final newline. The file is replaced in one
/// step (written beside the target, then renamed over it), so on any failure
/// the previous file stays byte for byte as it was. Temporary files that
/// interrupted replacements left beside it, untouched for ten minutes, are
/// removed once the file is written. A symbolic link at `path` stays: the
/// file it leads to is replaced. Throws std::runtime_error
/// "writeJson - Failed to write <path>: <reason>" when the file cannot be
/// written (the reason as replaceFile gives it), and
/// the JSON library's type error for a string that is not UTF-8.
void writeJson(const std::string& path, const nlohmann::json& document,
               JsonArrays arrays = JsonArrays::OneElementALine);

/// Degrees to radians, in single precision.
float toRadian(float degrees);

/// Radians to degrees, in single precision.
float toDegree(float radians);

/// Euclidean length of `vector`.
float length(const sf::Vector2f& vector);

/// `vector` divided by its length; the zero vector has no direction and
/// yields NaN components.
sf::Vector2f unitVector(const sf::Vector2f& vector);

} // namespace quelvo
