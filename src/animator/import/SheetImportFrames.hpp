#pragma once

#include "animator/model/PoseMarks.hpp"
#include "animator/model/StyleFrames.hpp"
#include "framework/JsonText.hpp"

#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelvo::sheetImport::detail
{

// What both description formats share: reading their frames and "meta", and
// naming the member that does not fit.

// The file's own order matters (frame names of a hash are in play order), so
// it is read keeping it.
using Ordered = nlohmann::ordered_json;

/// A member that does not fit; its text names the member as the file writes
/// it ("'frames[2].frame.w' must be a number, is a string").
struct Misfit : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/// Throws the Misfit of the member at `where`.
[[noreturn]] void misfit(const std::string& where, const std::string& problem);

/// Member `key` of `object` (at `where`), which must be there; as an object;
/// as a whole number of at least `least`; as a string; as an optional boolean
/// (false when missing).
const Ordered& member(const Ordered& object, const std::string& where, const char* key);
const Ordered& objectAt(const Ordered& object, const std::string& where, const char* key);
int intAt(const Ordered& object, const std::string& where, const char* key, int least = INT_MIN);
std::string stringAt(const Ordered& object, const std::string& where, const char* key);
bool flagAt(const Ordered& object, const std::string& where, const char* key);

/// A frame as both formats write it.
struct Frame
{
    std::string name;
    std::string where;
    FrameRect rect;
    double duration = 0.0; ///< 0 when the file gives none
    /// TexturePacker's "pivot", turned from fractions of the whole frame
    /// into its pixels.
    std::optional<sf::Vector2f> pivot;
};

/// The document's "frames", a hash or an array, in file order; at least one.
std::vector<Frame> readFrames(const Ordered& document);

/// Checks the members of "meta" both formats share; the sheet's size when it
/// gives one (0 x 0 otherwise).
sf::Vector2i readMeta(const Ordered& document);

/// Refuses a frame that reaches past `size` (unless it is 0 x 0).
void checkInside(const std::vector<Frame>& frames, const sf::Vector2i& size);

/// The boxes and pivots of Aseprite's "meta.slices", for each of the
/// sheet's `frameCount` frames: a slice is a box of its name (a second
/// slice of the same name numbered, "hand 2"), each key holding from its
/// frame until the next; a frame before the first key, or under a key of no
/// size, has no such box. The first slice whose keys give a "pivot"
/// (relative to the key's bounds) gives every frame's pivot: its key in
/// effect that gives one, else its first that does. Empty marks without
/// slices.
PoseMarks asepriteSlices(const Ordered& document, std::size_t frameCount);

/// The pivots TexturePacker gives its frames, one per frame (the frame's
/// centre for a frame without one) when any frame gives one; empty otherwise.
PoseMarks texturePackerPivots(const std::vector<Frame>& frames);

/// The members "pivot"/"pivots" and "boxes" of a pose whose entries are the
/// sheet's frames `cells`, from the marks of every frame of the sheet.
nlohmann::json poseMarksOf(const PoseMarks& sheetMarks, const nlohmann::json& cells);

} // namespace quelvo::sheetImport::detail
