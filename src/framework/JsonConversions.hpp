#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace quelvo
{

// How the program's JSON files turn into values and back. The value types
// are std::string, bool, int and float: an int or a float is read from any
// number or boolean (a real number truncated toward zero for an int, and
// saturated at the type's limits), a string and a bool only from their own
// JSON kind. Anything else raises the JSON library's type error.

/// `value` as T.
template <typename T> T fromJson(const nlohmann::json& value);
template <> std::string fromJson<std::string>(const nlohmann::json& value);
template <> bool fromJson<bool>(const nlohmann::json& value);
template <> int fromJson<int>(const nlohmann::json& value);
template <> float fromJson<float>(const nlohmann::json& value);

/// `value` in T's JSON kind.
template <typename T> nlohmann::json toJson(const T& value);
template <> nlohmann::json toJson<std::string>(const std::string& value);
template <> nlohmann::json toJson<bool>(const bool& value);
template <> nlohmann::json toJson<int>(const int& value);
template <> nlohmann::json toJson<float>(const float& value);

} // namespace quelvo
