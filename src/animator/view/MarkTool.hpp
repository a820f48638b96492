#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <optional>

namespace quelvo
{

/// Which mark a press on the shown frame edits.
enum class MarkToolKind
{
    Off,
    Pivot,
    Box,
};

/// A mark a gesture asks for, in pixels of the whole frame: the pivot at
/// `pivot`, or a box covering `box`; for entry `entry` of the pose, or for
/// every entry when none.
struct MarkEdit
{
    MarkToolKind kind = MarkToolKind::Off;
    std::optional<std::size_t> entry;
    sf::Vector2i pivot;
    sf::IntRect box;

    bool operator==(const MarkEdit& other) const
    {
        return kind == other.kind && entry == other.entry && pivot == other.pivot &&
               box == other.box;
    }
};

/// The editor's Pivot and Box tools, in frame pixels (the canvas's pointer
/// mapping gives them): a press on the frame sets the pivot there at once;
/// with the Box tool, a press starts a box that follows the pointer and is
/// asked for when the button comes up. The entry is the one shown at the
/// press, so a pose that plays on meanwhile does not move a box half drawn.
class MarkTool
{
public:
    /// Picks the tool; a box being drawn is dropped.
    void choose(MarkToolKind kind);
    MarkToolKind kind() const { return mKind; }

    /// Whether the marks go to every entry of the pose rather than the shown
    /// one.
    void setAllEntries(bool all) { mAllEntries = all; }
    bool allEntries() const { return mAllEntries; }

    /// A press on frame pixel `pixel` (none: off the frame, which starts
    /// nothing) while entry `entry` shows: the pivot edit for the Pivot tool;
    /// nothing yet for the Box tool.
    std::optional<MarkEdit> press(std::optional<sf::Vector2i> pixel, std::size_t entry);

    /// The pointer moved, over the frame pixel nearest it.
    void dragTo(sf::Vector2i pixel);

    /// The button came up: the box edit of the drag (at least the pressed
    /// pixel), or nothing when no box was being drawn.
    std::optional<MarkEdit> release();

    /// The box being drawn, in frame pixels; none between drags.
    std::optional<sf::IntRect> drawnBox() const;

private:
    MarkToolKind mKind = MarkToolKind::Off;
    bool mAllEntries = false;
    bool mDrawing = false;
    std::size_t mEntry = 0;
    sf::Vector2i mFrom;
    sf::Vector2i mTo;
};

} // namespace quelvo
