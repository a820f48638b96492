/*
 * Builds one colour table for a set of images and finds the entry for a colour. The constructor
 * counts the opaque colours over all frames, then gives each its own entry or, when there are too
 * many, lets medianCut choose the entries and nearest assign the colours to them. The results are
 * kept in mIndex, so indexOf searches by distance only for a colour the frames did not hold. Room
 * for the transparent entry is set aside before the colours are chosen, and it comes last.
 */
#include "animator/export/GifPalette.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace quelvo
{

namespace
{

// A GIF pixel is either shown or not, so alpha is cut here. The constructor and indexOf must share
// this limit, or a pixel could be counted one way and looked up the other.
constexpr sf::Uint8 scOpaqueFrom = 128;

// Alpha is dropped. Red sits in the highest bits, so sorting these numbers orders colours by red,
// then green, then blue.
std::uint32_t rgbOf(sf::Color c)
{
    return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

sf::Color colorOf(std::uint32_t rgb)
{
    return sf::Color(static_cast<sf::Uint8>(rgb >> 16), static_cast<sf::Uint8>(rgb >> 8),
                     static_cast<sf::Uint8>(rgb));
}

// `which` is 0 for red, 1 for green and 2 for blue: channel 1 of 0x3366CC is 0x66.
int channel(std::uint32_t rgb, int which)
{
    return static_cast<int>((rgb >> (16 - 8 * which)) & 0xFF);
}

struct Weighted
{
    std::uint32_t rgb;
    std::uint64_t count;
};

// A box of the median cut: a range of the colour list.
struct Box
{
    std::size_t begin;
    std::size_t end;
};

// The channel along which the box's colours spread most, and that spread.
std::pair<int, int> widest(const std::vector<Weighted>& colors, const Box& box)
{
    int best = 0;
    // Starting at -1 lets red be taken even when its spread is 0. On a tie the earlier channel
    // stays.
    int spread = -1;
    for (int which = 0; which < 3; ++which)
    {
        int low = 255;
        int high = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
        {
            low = std::min(low, channel(colors[i].rgb, which));
            high = std::max(high, channel(colors[i].rgb, which));
        }
        if (high - low > spread)
        {
            spread = high - low;
            best = which;
        }
    }
    return {best, spread};
}

// Cuts the colours into at most `entries` boxes, each time splitting the box
// of widest spread at its pixels' median along that channel, and returns
// each box's mean colour weighted by its pixels.
std::vector<sf::Color> medianCut(std::vector<Weighted> colors, std::size_t entries)
{
    std::vector<Box> boxes{{0, colors.size()}};
    while (boxes.size() < entries)
    {
        std::size_t chosen = boxes.size();
        // Starting at 0 means that a box without any spread is not chosen. If no box can be split,
        // `chosen` keeps its starting value and the loop ends with fewer entries.
        int chosenSpread = 0;
        int chosenChannel = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b)
        {
            if (boxes[b].end - boxes[b].begin < 2)
                continue;
            const auto [which, spread] = widest(colors, boxes[b]);
            if (spread > chosenSpread)
            {
                chosen = b;
                chosenSpread = spread;
                chosenChannel = which;
            }
        }
        if (chosen == boxes.size())
            break;
        const Box box = boxes[chosen];
        // Only this box's range is sorted, so the ranges of the other boxes still hold the same
        // colours.
        std::sort(colors.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  colors.begin() + static_cast<std::ptrdiff_t>(box.end),
                  [&](const Weighted& a, const Weighted& b)
                  { return channel(a.rgb, chosenChannel) < channel(b.rgb, chosenChannel); });
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
            total += colors[i].count;
        std::uint64_t seen = 0;
        std::size_t cut = box.begin;
        // Colours go to the lower box while their pixels fit in half the total. With counts 5, 1,
        // 1 and 1 the half is 4, so the first already fails and `cut` stays at the start; the
        // clamp below then moves it on by one, so that neither box is empty.
        while (cut < box.end - 1 && seen + colors[cut].count <= total / 2)
            seen += colors[cut++].count;
        cut = std::clamp(cut, box.begin + 1, box.end - 1);
        boxes[chosen] = {box.begin, cut};
        boxes.push_back({cut, box.end});
    }
    std::vector<sf::Color> palette;
    for (const Box& box : boxes)
    {
        std::array<std::uint64_t, 3> sum{};
        std::uint64_t count = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
        {
            for (int which = 0; which < 3; ++which)
                sum[static_cast<std::size_t>(which)] +=
                    static_cast<std::uint64_t>(channel(colors[i].rgb, which)) * colors[i].count;
            count += colors[i].count;
        }
        // Adding half the count rounds to the nearest value: three pixels of 10 and one of 13 give
        // (43 + 2) / 4 = 11.
        const auto mean = [&](int which)
        {
            return static_cast<sf::Uint8>((sum[static_cast<std::size_t>(which)] + count / 2) /
                                          std::max<std::uint64_t>(count, 1));
        };
        palette.emplace_back(mean(0), mean(1), mean(2));
    }
    return palette;
}

// The squared distance is at most 3 * 255 * 255 = 195075, which fits an int. The earliest entry
// wins a tie, and 256 entries at most keep the index within a byte.
std::uint8_t nearest(const std::vector<sf::Color>& palette, std::uint32_t rgb)
{
    std::size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i)
    {
        const int dr = channel(rgb, 0) - palette[i].r;
        const int dg = channel(rgb, 1) - palette[i].g;
        const int db = channel(rgb, 2) - palette[i].b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<std::uint8_t>(best);
}

} // namespace

GifPalette::GifPalette(const std::vector<sf::Image>& frames)
{
    std::unordered_map<std::uint32_t, std::uint64_t> counts;
    bool transparent = false;
    for (const sf::Image& frame : frames)
    {
        const sf::Vector2u size = frame.getSize();
        const sf::Uint8* pixels = frame.getPixelsPtr();
        // An image without pixels has a null pointer and adds nothing.
        for (std::size_t i = 0; pixels != nullptr && i < std::size_t{size.x} * size.y; ++i)
        {
            const sf::Uint8* p = pixels + i * 4;
            if (p[3] < scOpaqueFrom)
                transparent = true;
            else
                ++counts[rgbOf(sf::Color(p[0], p[1], p[2]))];
        }
    }
    const std::size_t room = scMaxEntries - (transparent ? 1 : 0);
    std::vector<Weighted> colors;
    colors.reserve(counts.size());
    for (const auto& [rgb, count] : counts)
        colors.push_back({rgb, count});
    // In colour order: the same frames always give the same file.
    std::sort(colors.begin(), colors.end(),
              [](const Weighted& a, const Weighted& b) { return a.rgb < b.rgb; });

    mExact = colors.size() <= room;
    if (mExact)
    {
        for (const Weighted& c : colors)
        {
            // The index is the size before the colour is added, so this line must stay ahead of
            // the push_back.
            mIndex.emplace(c.rgb, static_cast<std::uint8_t>(mColors.size()));
            mColors.push_back(colorOf(c.rgb));
        }
    }
    else
    {
        mColors = medianCut(colors, room);
        // Each colour takes the nearest of all entries, which need not be the mean of the box it
        // was in.
        for (const Weighted& c : colors)
            mIndex.emplace(c.rgb, nearest(mColors, c.rgb));
    }
    // At most 255 colours were allowed in this case, so the index still fits a byte.
    if (transparent)
        mTransparent = static_cast<int>(mColors.size());
}

std::uint8_t GifPalette::indexOf(sf::Color color) const
{
    // If the frames had no transparent pixel there is no entry for one, and the colour is looked
    // up by its red, green and blue alone.
    if (color.a < scOpaqueFrom && mTransparent >= 0)
        return static_cast<std::uint8_t>(mTransparent);
    const auto found = mIndex.find(rgbOf(color));
    return found != mIndex.end() ? found->second : nearest(mColors, rgbOf(color));
}

} // namespace quelvo
