#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace quelvo
{

// Lookups in the sheet layout document. A style is a grid ("cols", "rows")
// with named poses; a pose is a list of cell numbers ("frames") and a "loop"
// flag. A missing key raises the JSON library's out-of-range error and a
// value of the wrong kind its type error; numbers convert as for int
// settings (reals truncated toward zero, booleans as 0 or 1).

/// The member names of `object` in the document's key order (ascending byte
/// order). Throws the library's type error when it is not an object.
std::vector<std::string> keysOf(const nlohmann::json& object);

/// The style named `style`.
const nlohmann::json& styleOf(const nlohmann::json& layouts, const std::string& style);

/// The pose named `pose` of the style named `style`.
const nlohmann::json& poseOf(const nlohmann::json& layouts, const std::string& style,
                             const std::string& pose);

/// The style's grid: "cols" and "rows".
sf::Vector2i gridOf(const nlohmann::json& style);

/// The number of entries of the pose's "frames" (0 for null).
std::size_t frameCountOf(const nlohmann::json& pose);

/// Entry `index` of the pose's "frames".
int cellOf(const nlohmann::json& pose, std::size_t index);

/// The pose's "loop", which must be a JSON boolean.
bool loopsOf(const nlohmann::json& pose);

/// Why a style and pose cannot be played (a grid without cells, a pose
/// without frames), or an empty text when they can.
std::string unplayableReason(const nlohmann::json& style, const nlohmann::json& pose);

/// What keeps the style named `name` from being read: itself not an object,
/// "cols" or "rows" missing or not a number (a boolean counts as one, as in
/// the conversions), "poses" missing or not an object. The text names the
/// style and the key ("Hero: 'cols' must be a number, is a string"); empty
/// when the style can be read.
std::string styleProblem(const std::string& name, const nlohmann::json& style);

/// What keeps pose `pose` of style `style` from being read: itself not an
/// object, "frames" missing or neither an array nor null, an entry that is not
/// a number, "loop" missing or not a boolean. The text names the style, the
/// pose and the key ("Hero/walk: 'loop' is missing"); empty when it can be
/// read.
std::string poseProblem(const std::string& style, const std::string& pose,
                        const nlohmann::json& value);

/// The rectangle of `cell` on a sheet of `sheetSize` pixels cut into
/// `grid` cells, numbered row by row from the top-left. Cells past the grid
/// lie outside the sheet. The grid must have at least one cell each way.
sf::IntRect cellRect(const sf::Vector2u& sheetSize, const sf::Vector2i& grid, int cell);

} // namespace quelvo
