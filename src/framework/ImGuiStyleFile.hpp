#pragma once

#include "framework/JsonFileWrapper.hpp"

#include <string>
#include <vector>

struct ImGuiStyle;

/// The "style" part of the UI's settings file: which ImGuiStyle fields it
/// holds under which keys, their built-in values, the ranges in which the UI
/// library draws correctly, and reading and writing them.
namespace quelvo::imguiStyleFile
{

/// One style key with its built-in value and, for numbers, the range in which
/// the UI library draws correctly.
struct KeyRange
{
    std::string key;
    bool isFlag;
    float builtIn;
    float min;
    float max;
};

/// Every style key, in the order the file is read.
const std::vector<KeyRange>& keyRanges();

/// Gives `style` the built-in values the style file starts from.
void setBuiltIn(ImGuiStyle& style);

/// Reads every style key of `config` into `style`, each defaulting to the
/// field's current value. A value outside its range is replaced by the
/// built-in value, stored back and reported as one warning. A wrongly typed
/// value throws the JSON library's type error. A corner rounding (or frame
/// padding, which rounds an image button's corners) above 0 and below half a
/// pixel looks as 0 does, and is read and stored back as 0: the UI library
/// divides by zero on the smallest of them.
void read(JsonFileWrapper& config, ImGuiStyle& style);

/// Stores every style key of `style` into `config`.
void write(JsonFileWrapper& config, const ImGuiStyle& style);

/// The number at `key`, `current` where there is none. A number outside
/// [min, max] is replaced by `builtIn`, which is stored back and reported as
/// one warning; the replacement is what the UI uses, so it is what the file
/// keeps. Defined for int and float.
template <typename T>
T readBounded(JsonFileWrapper& config, const std::string& key, T current, T builtIn, T min, T max);

} // namespace quelvo::imguiStyleFile
