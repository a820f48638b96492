/*
 * Works out the pivot, boxes and aligned position of one pose entry, then draws the pivot and
 * boxes over the frame. shownMarks() does the mirroring in whole-frame pixels, so drawFrameMarks()
 * only has to scale and shift what it is given and must not flip again. The two share no state
 * beyond the ShownMarks value passed between them.
 */
#include "animator/view/FrameMarks.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Text.hpp>

#include <cmath>
#include <utility>

namespace quelvo
{

namespace
{

// Distinct, bright colours that read over most sheets and backgrounds.
const sf::Color scBoxColors[] = {{255, 64, 64},  {64, 224, 64}, {64, 160, 255}, {255, 200, 0},
                                 {255, 64, 255}, {0, 230, 230}, {255, 140, 0},  {180, 120, 255}};
const sf::Color scPivotColor(255, 255, 255);
const sf::Color scPivotShadow(0, 0, 0);
constexpr unsigned int scNameSize = 12;
// Half the pivot cross's arm, in target pixels.
constexpr float scCrossArm = 5.f;

void fillRect(sf::RenderTarget& target, sf::FloatRect rect, sf::Color color)
{
    sf::RectangleShape shape({rect.width, rect.height});
    shape.setPosition(rect.left, rect.top);
    shape.setFillColor(color);
    target.draw(shape);
}

// The four lines lie inside the rectangle: with left 20 and width 10, the right one fills pixel
// column 29, not 30.
void outline(sf::RenderTarget& target, sf::FloatRect rect, sf::Color color)
{
    fillRect(target, {rect.left, rect.top, rect.width, 1.f}, color);
    fillRect(target, {rect.left, rect.top + rect.height - 1.f, rect.width, 1.f}, color);
    fillRect(target, {rect.left, rect.top, 1.f, rect.height}, color);
    fillRect(target, {rect.left + rect.width - 1.f, rect.top, 1.f, rect.height}, color);
}

// Mirrors a position rather than a pixel, so nothing is taken off for pixel width: x 3 in a frame
// 10 wide becomes 7.
sf::Vector2f mirroredPoint(sf::Vector2f point, sf::Vector2i size, bool h, bool v)
{
    return {h ? static_cast<float>(size.x) - point.x : point.x,
            v ? static_cast<float>(size.y) - point.y : point.y};
}

} // namespace

ShownMarks shownMarks(const PlayedStyle& style, const PlayedPose& pose, std::size_t entry,
                      const sf::Vector2u& sheetSize, bool flipHorizontal, bool flipVertical,
                      bool align)
{
    ShownMarks shown;
    if (entry >= pose.cells.size())
        return shown;
    const PoseMarks& marks = pose.marks;
    const FrameRect frame = style.frameOfEntry(pose, entry, sheetSize);
    if (entry < marks.pivots.size())
        shown.pivot = mirroredPoint(marks.pivots[entry], frame.size, flipHorizontal, flipVertical);
    for (const PoseBox& box : marks.boxes)
    {
        // A box may have fewer rectangles than the pose has entries, or none for this entry; it is
        // then left out of this frame.
        if (entry >= box.rects.size() || !box.rects[entry])
            continue;
        sf::IntRect rect = *box.rects[entry];
        // The width is subtracted too, so that `left` is still the left edge after mirroring: in a
        // frame 32 wide, left 4 and width 10 give 18.
        if (flipHorizontal)
            rect.left = frame.size.x - rect.left - rect.width;
        if (flipVertical)
            rect.top = frame.size.y - rect.top - rect.height;
        shown.boxes.push_back({box.name, rect});
    }
    if (align && !marks.pivots.empty())
    {
        // Entry 0 may have another size than this frame, so each pivot is mirrored within its own
        // frame.
        const FrameRect first = style.frameOfEntry(pose, 0, sheetSize);
        // Holds just two pivots, entry 0's and this entry's, so index 1 below means the shown
        // frame whatever its real entry is.
        PoseMarks mirrored;
        mirrored.pivots = {
            mirroredPoint(marks.pivots.front(), first.size, flipHorizontal, flipVertical),
            *shown.pivot};
        shown.alignedTopLeft =
            pivotAlignedTopLeft(mirrored, 1, {0.f, 0.f}, first.size, frame.size, 1.f);
    }
    return shown;
}

sf::Color boxColor(const std::string& name)
{
    // 32-bit FNV-1a, whose unsigned overflow is meant to wrap. It depends on the bytes of the name
    // alone, so a name keeps its colour between runs, which std::hash does not promise.
    unsigned int hash = 2166136261u;
    for (char c : name)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return scBoxColors[hash % (sizeof(scBoxColors) / sizeof(scBoxColors[0]))];
}

void drawFrameMarks(sf::RenderTarget& target, const ShownMarks& marks, sf::Vector2f topLeft,
                    float scale, const sf::Font& font)
{
    for (const ShownMarks::Box& box : marks.boxes)
    {
        // Rounded to whole target pixels so that the one-pixel lines do not fall between two of
        // them.
        const sf::FloatRect rect(std::round(topLeft.x + static_cast<float>(box.rect.left) * scale),
                                 std::round(topLeft.y + static_cast<float>(box.rect.top) * scale),
                                 std::round(static_cast<float>(box.rect.width) * scale),
                                 std::round(static_cast<float>(box.rect.height) * scale));
        const sf::Color color = boxColor(box.name);
        outline(target, rect, color);
        // A font that was not loaded has no family name; the box then keeps its outline and goes
        // without a label.
        if (font.getInfo().family.empty())
            continue;
        sf::Text name(box.name, font, scNameSize);
        name.setFillColor(color);
        name.setOutlineColor(sf::Color::Black);
        name.setOutlineThickness(1.f);
        // Text bounds do not start at the text's position, so their offset is subtracted. With
        // rect.top 100, bounds.top 3 and height 9, the text goes to 85, its glyphs span 88 to 97,
        // and 3 pixels stay free above the box.
        const sf::FloatRect bounds = name.getLocalBounds();
        name.setPosition(std::round(rect.left - bounds.left),
                         std::round(rect.top - bounds.top - bounds.height - 3.f));
        target.draw(name);
    }
    if (marks.pivot)
    {
        const sf::Vector2f at(std::round(topLeft.x + marks.pivot->x * scale),
                              std::round(topLeft.y + marks.pivot->y * scale));
        // A dark cross under a light one, so that it shows on any pixel.
        const std::pair<sf::Color, float> layers[] = {{scPivotShadow, 1.f}, {scPivotColor, 0.f}};
        for (const auto& [color, grow] : layers)
        {
            // With an arm of 5, the light bar is 11 by 1 pixels centred on the pivot; the dark one
            // grows by 1 on each side to 13 by 3.
            fillRect(target,
                     {at.x - scCrossArm - grow, at.y - grow, 2.f * scCrossArm + 1.f + 2.f * grow,
                      1.f + 2.f * grow},
                     color);
            fillRect(target,
                     {at.x - grow, at.y - scCrossArm - grow, 1.f + 2.f * grow,
                      2.f * scCrossArm + 1.f + 2.f * grow},
                     color);
        }
    }
}

} // namespace quelvo
