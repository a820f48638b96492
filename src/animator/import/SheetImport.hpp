#pragma once

#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quelvo::sheetImport
{

// Sheets that come with their own description: the JSON that Aseprite and
// TexturePacker write beside the image they pack. Each becomes a style that
// lists its frames' rectangles (see StyleFrames) and plays like any other.
//
// Both formats hold "frames" either as an object (frame name -> frame, in
// file order) or as an array of frames carrying a "filename"; a frame is
// {"frame": {x, y, w, h}} with the optional "rotated", "trimmed",
// "spriteSourceSize" {x, y, w, h} (where the trimmed image lies in the whole
// frame) and "sourceSize" {w, h} (the whole frame), and for Aseprite its
// "duration" in milliseconds. "meta" may give "image" and "size" {w, h}.
//
// Aseprite: the poses are "meta.frameTags" ({name, from, to (inclusive),
// direction, optional repeat as a string}), or one pose "all" without tags;
// each frame keeps its own duration. A tag loops unless it has a repeat
// count; "meta.slices" give the poses' boxes and pivot (SheetImportFrames). TexturePacker: a
// rotated frame lies turned a quarter clockwise, its "frame" giving the upright size; the poses are
// "animations" (pose -> frame names) when present, else the frames grouped by the stem of their
// names
// ("walk_01.png" and "walk_02.png" make "walk"), each played by Frame Speed;
// a frame's "pivot" {x, y} (fractions of the whole frame) becomes the pivot
// of the entries that show it.

/// The largest description read: far more than any packer writes for a
/// sheet a texture can hold. A larger file is one that cannot be read.
constexpr std::size_t scMaxDescriptionBytes = 16 << 20;

/// The description file of sheet `sheetName` ("hero.png" -> "hero.json"),
/// or empty when the name has no extension.
std::string descriptionNameOf(const std::string& sheetName);

/// The style read from `text`, the content of the description `fileName` of
/// the sheet `sheetName`: which format is told by "meta.app" naming Aseprite,
/// or "meta.frameTags" (Aseprite), and otherwise taken as TexturePacker's.
/// The style names the sheet ("image") and the file ("source"). Anything
/// that does not parse or does not fit the format gives a style whose
/// "importProblem" names the file and the member
/// ("hero.json: 'frames[2].frame.w' must be a number, is a string"). Never
/// throws.
nlohmann::json importDescription(const std::string& fileName, const std::string& sheetName,
                                 const std::string& text);

/// The style the description `fileName` of the sheet `sheetName` gives, as
/// importDescription() reads `text`; when the file could not be read
/// (`text` empty), a style whose "importProblem" says so. What the window
/// and the command line both take a sheet's description to be.
nlohmann::json describedStyle(const std::string& fileName, const std::string& sheetName,
                              const std::optional<std::string>& text);

/// The grid style the frames of an imported `style` form on a sheet of
/// `sheetSize` pixels: every frame untrimmed, upright and of one size that
/// divides the sheet, at a multiple of that size. Its poses keep their
/// frames (as cell numbers), durations, direction, repeat and loop. Null when
/// they form no grid.
nlohmann::json gridStyleOf(const nlohmann::json& style, const sf::Vector2u& sheetSize);

} // namespace quelvo::sheetImport
