// Writes the program's images, sounds and example sheets from code, so the
// repository carries no binary assets and every build produces the same bytes.
//
// Usage: murvane_assetgen <assetsDir>

#include "ZipWriter.hpp"

#include <SFML/Audio/OutputSoundFile.hpp>
#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelvo
{
namespace
{

namespace fs = std::filesystem;

constexpr float scPi = 3.14159265358979f;

// ---------------------------------------------------------------------------
// Small vector maths

struct Vec2
{
    float x;
    float y;
};

Vec2 operator+(Vec2 a, Vec2 b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec2 operator-(Vec2 a, Vec2 b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec2 operator*(Vec2 a, float s)
{
    return {a.x * s, a.y * s};
}
float dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}
float length(Vec2 a)
{
    return std::sqrt(dot(a, a));
}

/// Unit vector at `degrees`, measured clockwise from +x because image y grows downwards.
Vec2 direction(float degrees)
{
    const float r = degrees * scPi / 180.f;
    return {std::cos(r), std::sin(r)};
}

/// Distance from `p` to the segment a-b.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b)
{
    const Vec2 pa = p - a;
    const Vec2 ba = b - a;
    const float len2 = dot(ba, ba);
    const float h = len2 > 0.f ? std::clamp(dot(pa, ba) / len2, 0.f, 1.f) : 0.f;
    return length(pa - ba * h);
}

// Signed distances: negative inside, in pixels, so coverage follows from them directly.

float sdCapsule(Vec2 p, Vec2 a, Vec2 b, float r)
{
    return segmentDistance(p, a, b) - r;
}

float sdRoundBox(Vec2 p, Vec2 centre, Vec2 half, float radius)
{
    const float qx = std::fabs(p.x - centre.x) - half.x + radius;
    const float qy = std::fabs(p.y - centre.y) - half.y + radius;
    const float outside =
        std::sqrt(std::max(qx, 0.f) * std::max(qx, 0.f) + std::max(qy, 0.f) * std::max(qy, 0.f));
    return outside + std::min(std::max(qx, qy), 0.f) - radius;
}

/// Exact signed distance to a simple polygon (convex or not).
float sdPolygon(Vec2 p, const std::vector<Vec2>& v)
{
    float d = dot(p - v[0], p - v[0]);
    float s = 1.f;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i)
    {
        const Vec2 e = v[j] - v[i];
        const Vec2 w = p - v[i];
        const Vec2 b = w - e * std::clamp(dot(w, e) / dot(e, e), 0.f, 1.f);
        d = std::min(d, dot(b, b));
        const bool c1 = p.y >= v[i].y;
        const bool c2 = p.y < v[j].y;
        const bool c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}

/// Regular polygon with `n` corners on a circle of `radius`, the first at `startDegrees`.
std::vector<Vec2> regularPolygon(Vec2 c, float radius, int n, float startDegrees)
{
    std::vector<Vec2> v;
    for (int i = 0; i < n; ++i)
        v.push_back(c + direction(startDegrees + 360.f * static_cast<float>(i) / n) * radius);
    return v;
}

/// Star with `points` tips, alternating between the outer and inner radius.
std::vector<Vec2> star(Vec2 c, float outer, float inner, int points, float startDegrees)
{
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i)
        v.push_back(c + direction(startDegrees + 180.f * static_cast<float>(i) / points) *
                            (i % 2 == 0 ? outer : inner));
    return v;
}

// ---------------------------------------------------------------------------
// Deterministic noise. A fixed-seed generator and a hash, never the standard
// distributions, whose output differs between library implementations.

class Prng
{
public:
    explicit Prng(std::uint64_t seed) : mState(seed) {}

    /// Next value in [0, 1).
    float next()
    {
        mState += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = mState;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<float>(z >> 40) / static_cast<float>(1u << 24);
    }

    /// Next value in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }

private:
    std::uint64_t mState;
};

float hashNoise(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

/// Smooth value noise in [0, 1) with features about `scale` pixels apart.
float valueNoise(float x, float y, float scale, std::uint32_t seed)
{
    const float fx = x / scale;
    const float fy = y / scale;
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(ix);
    const float ty = fy - static_cast<float>(iy);
    const float sx = tx * tx * (3.f - 2.f * tx);
    const float sy = ty * ty * (3.f - 2.f * ty);
    const float a = hashNoise(ix, iy, seed);
    const float b = hashNoise(ix + 1, iy, seed);
    const float c = hashNoise(ix, iy + 1, seed);
    const float d = hashNoise(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// ---------------------------------------------------------------------------
// Antialiased vector canvas for the logos and icons

struct Rgba
{
    float r;
    float g;
    float b;
    float a;
};

Rgba hexColour(std::uint32_t rgb, float alpha = 1.f)
{
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.f, static_cast<float>(rgb & 0xFF) / 255.f,
            alpha};
}

Rgba mix(Rgba a, Rgba b, float t)
{
    t = std::clamp(t, 0.f, 1.f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

class VectorCanvas
{
public:
    VectorCanvas(unsigned width, unsigned height)
        : mWidth(width), mHeight(height), mPixels(width * height, Rgba{0.f, 0.f, 0.f, 0.f})
    {
    }

    /// Composites `paint` over the canvas wherever `sdf` is negative; a one-pixel
    /// ramp across the zero line gives the antialiased edge.
    template <class Sdf, class Paint> void fill(Sdf sdf, Paint paint)
    {
        for (unsigned y = 0; y < mHeight; ++y)
            for (unsigned x = 0; x < mWidth; ++x)
            {
                const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                const float coverage = std::clamp(0.5f - sdf(p), 0.f, 1.f);
                if (coverage > 0.f)
                    blend(mPixels[y * mWidth + x], paint(p), coverage);
            }
    }

    template <class Sdf> void fill(Sdf sdf, Rgba colour)
    {
        fill(sdf, [colour](Vec2) { return colour; });
    }

    /// Converts to 8-bit RGBA; fully transparent pixels become transparent black so
    /// their colour carries no leftovers.
    sf::Image toImage() const
    {
        sf::Image image;
        image.create(mWidth, mHeight, sf::Color::Transparent);
        for (unsigned y = 0; y < mHeight; ++y)
            for (unsigned x = 0; x < mWidth; ++x)
            {
                const Rgba& c = mPixels[y * mWidth + x];
                const auto to8 = [](float v)
                { return static_cast<sf::Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
                const sf::Uint8 alpha = to8(c.a);
                if (alpha > 0)
                    image.setPixel(x, y, sf::Color(to8(c.r), to8(c.g), to8(c.b), alpha));
            }
        return image;
    }

private:
    static void blend(Rgba& dst, Rgba src, float coverage)
    {
        const float sa = src.a * coverage;
        const float outA = sa + dst.a * (1.f - sa);
        if (outA <= 0.f)
            return;
        const float keep = dst.a * (1.f - sa);
        dst.r = (src.r * sa + dst.r * keep) / outA;
        dst.g = (src.g * sa + dst.g * keep) / outA;
        dst.b = (src.b * sa + dst.b * keep) / outA;
        dst.a = outA;
    }

    unsigned mWidth;
    unsigned mHeight;
    std::vector<Rgba> mPixels;
};

/// Linear gradient from `from` at point a to `to` at point b, clamped beyond them.
auto linearGradient(Vec2 a, Vec2 b, Rgba from, Rgba to)
{
    return [=](Vec2 p)
    {
        const Vec2 ab = b - a;
        return mix(from, to, dot(p - a, ab) / dot(ab, ab));
    };
}

// ---------------------------------------------------------------------------
// Logos and interface icons

constexpr unsigned scLogoWidth = 512;
constexpr unsigned scLogoHeight = 256;

/// Studio mark: a ring with a tail crossing it (a Q without lettering) and a
/// four-point sparkle at its heart.
sf::Image makeStudioLogo()
{
    VectorCanvas canvas(scLogoWidth, scLogoHeight);
    const Vec2 c{256.f, 128.f};
    const Vec2 diagonal = direction(45.f);
    const Vec2 tailStart = c + diagonal * 58.f;
    const Vec2 tailEnd = c + diagonal * 120.f;
    const auto gradient = linearGradient(c - Vec2{100.f, 100.f}, c + Vec2{100.f, 100.f},
                                         hexColour(0x7C5CFF), hexColour(0xFF5C9D));

    // The ring is cut back around the tail so the tail reads as passing over it.
    canvas.fill(
        [&](Vec2 p)
        {
            const float ring = std::fabs(length(p - c) - 82.f) - 15.f;
            const float gap = sdCapsule(p, tailStart, tailEnd, 14.f) - 7.f;
            return std::max(ring, -gap);
        },
        gradient);
    canvas.fill([&](Vec2 p) { return sdCapsule(p, tailStart, tailEnd, 14.f); }, gradient);

    const std::vector<Vec2> sparkle = star(c, 38.f, 9.f, 4, -90.f);
    canvas.fill([&](Vec2 p) { return sdPolygon(p, sparkle); },
                linearGradient(c - Vec2{0.f, 38.f}, c + Vec2{0.f, 38.f}, hexColour(0xFFFFFF),
                               hexColour(0xFFE3C2)));
    const std::vector<Vec2> glint = star(c + Vec2{104.f, -86.f}, 15.f, 4.f, 4, -90.f);
    canvas.fill([&](Vec2 p) { return sdPolygon(p, glint); }, hexColour(0xFFE3C2));
    return canvas.toImage();
}

/// Engine mark: a hexagonal frame around a stylised kestrel in flight.
sf::Image makeEngineLogo()
{
    VectorCanvas canvas(scLogoWidth, scLogoHeight);
    const Vec2 c{256.f, 128.f};
    const std::vector<Vec2> hexagon = regularPolygon(c, 100.f, 6, -90.f);
    canvas.fill([&](Vec2 p) { return std::fabs(sdPolygon(p, hexagon)) - 9.f; },
                linearGradient(c - Vec2{0.f, 110.f}, c + Vec2{0.f, 110.f}, hexColour(0x2EC4B6),
                               hexColour(0x3A6BFF)));

    const auto at = [&](float x, float y) { return c + Vec2{x, y} * 1.2f + Vec2{0.f, 2.f}; };
    const std::vector<Vec2> leftWing = {at(-6.f, -20.f), at(-30.f, -34.f), at(-60.f, -30.f),
                                        at(-46.f, -18.f), at(-8.f, 8.f)};
    std::vector<Vec2> rightWing;
    for (auto it = leftWing.rbegin(); it != leftWing.rend(); ++it)
        rightWing.push_back({2.f * c.x - it->x, it->y});
    const std::vector<Vec2> body = {at(0.f, -42.f), at(9.f, -24.f), at(7.f, 16.f),
                                    at(0.f, 22.f),  at(-7.f, 16.f), at(-9.f, -24.f)};
    const std::vector<Vec2> tail = {at(-6.f, 12.f), at(6.f, 12.f), at(15.f, 46.f), at(0.f, 39.f),
                                    at(-15.f, 46.f)};
    const auto amber = linearGradient(c - Vec2{0.f, 50.f}, c + Vec2{0.f, 58.f}, hexColour(0xFFD15C),
                                      hexColour(0xFF8A3D));
    canvas.fill(
        [&](Vec2 p)
        {
            return std::min(std::min(sdPolygon(p, leftWing), sdPolygon(p, rightWing)),
                            std::min(sdPolygon(p, body), sdPolygon(p, tail)));
        },
        amber);
    return canvas.toImage();
}

/// Window icon: a sheet-coloured tile with a play mark over a strip of frames.
sf::Image makeIcon()
{
    VectorCanvas canvas(64, 64);
    canvas.fill(
        [](Vec2 p) {
            return sdRoundBox(p, {32.f, 32.f}, {30.f, 30.f}, 13.f);
        },
        linearGradient({32.f, 2.f}, {32.f, 62.f}, hexColour(0x6A48B0), hexColour(0x2B1B4E)));
    for (int i = 0; i < 3; ++i)
    {
        const Vec2 centre{18.f + 14.f * static_cast<float>(i), 48.5f};
        const Rgba colour = i == 1 ? hexColour(0xFFC857) : hexColour(0xD9CCF5, 0.45f);
        canvas.fill([centre](Vec2 p) { return sdRoundBox(p, centre, {5.f, 5.f}, 1.5f); }, colour);
    }
    const std::vector<Vec2> triangle = {{26.f, 14.f}, {26.f, 34.f}, {42.f, 24.f}};
    canvas.fill([&](Vec2 p) { return sdPolygon(p, triangle) - 2.f; }, hexColour(0xF4EFFF));
    return canvas.toImage();
}

const Rgba scGlyphColour = hexColour(0xEEE8F7);

sf::Image makePlayIcon()
{
    VectorCanvas canvas(32, 32);
    // Corners are rounded by growing a smaller triangle; the mass sits a little
    // right of centre so the glyph looks centred.
    const std::vector<Vec2> triangle = {{12.5f, 9.5f}, {12.5f, 22.5f}, {23.f, 16.f}};
    canvas.fill([&](Vec2 p) { return sdPolygon(p, triangle) - 1.5f; }, scGlyphColour);
    return canvas.toImage();
}

sf::Image makePauseIcon()
{
    VectorCanvas canvas(32, 32);
    canvas.fill(
        [](Vec2 p)
        {
            return std::min(sdRoundBox(p, {12.f, 16.f}, {3.f, 8.f}, 1.2f),
                            sdRoundBox(p, {20.f, 16.f}, {3.f, 8.f}, 1.2f));
        },
        scGlyphColour);
    return canvas.toImage();
}

// ---------------------------------------------------------------------------
// Pixel-art sheets

constexpr int scCell = 32;

class PixelGrid
{
public:
    PixelGrid(int width, int height)
        : mWidth(width), mHeight(height),
          mPixels(static_cast<std::size_t>(width * height), sf::Color::Transparent)
    {
    }

    int width() const { return mWidth; }
    int height() const { return mHeight; }

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < mWidth && y < mHeight; }

    sf::Color get(int x, int y) const
    {
        return inside(x, y) ? mPixels[static_cast<std::size_t>(y * mWidth + x)]
                            : sf::Color::Transparent;
    }

    /// Writes one pixel; positions outside the grid are dropped so shapes may
    /// run over the cell border.
    void set(int x, int y, sf::Color colour)
    {
        if (inside(x, y))
            mPixels[static_cast<std::size_t>(y * mWidth + x)] = colour;
    }

    /// Copies `cell` with its top-left corner at (left, top).
    void blit(const PixelGrid& cell, int left, int top)
    {
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                set(left + x, top + y, cell.get(x, y));
    }

    /// Mirror image left to right.
    PixelGrid mirrored() const
    {
        PixelGrid out(mWidth, mHeight);
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                out.set(mWidth - 1 - x, y, get(x, y));
        return out;
    }

    /// Each pixel becomes a factor x factor block, so pixel art stays crisp.
    PixelGrid scaled(int factor) const
    {
        PixelGrid out(mWidth * factor, mHeight * factor);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                out.set(x, y, get(x / factor, y / factor));
        return out;
    }

    sf::Image toImage() const
    {
        sf::Image image;
        image.create(static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight),
                     sf::Color::Transparent);
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                image.setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), get(x, y));
        return image;
    }

private:
    int mWidth;
    int mHeight;
    std::vector<sf::Color> mPixels;
};

/// Which pixels of a cell a shape covers, sampled at pixel centres.
class Mask
{
public:
    template <class Predicate> explicit Mask(Predicate inside) : mBits(scCell * scCell)
    {
        for (int y = 0; y < scCell; ++y)
            for (int x = 0; x < scCell; ++x)
                mBits[static_cast<std::size_t>(y * scCell + x)] =
                    inside(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
    }

    bool operator()(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < scCell && y < scCell &&
               mBits[static_cast<std::size_t>(y * scCell + x)];
    }

private:
    std::vector<bool> mBits;
};

/// Paints a shape with a one-pixel outline around it. With a shade colour the
/// inner right and bottom edge is darkened, as lit from the top left. Later
/// parts draw their outline over earlier ones, which keeps the parts apart.
void drawPart(PixelGrid& grid, const Mask& mask, sf::Color fill, sf::Color outline,
              const sf::Color* shade = nullptr)
{
    for (int y = 0; y < scCell; ++y)
        for (int x = 0; x < scCell; ++x)
            if (!mask(x, y) &&
                (mask(x - 1, y) || mask(x + 1, y) || mask(x, y - 1) || mask(x, y + 1)))
                grid.set(x, y, outline);
    for (int y = 0; y < scCell; ++y)
        for (int x = 0; x < scCell; ++x)
            if (mask(x, y))
                grid.set(x, y, shade && (!mask(x + 1, y) || !mask(x, y + 1)) ? *shade : fill);
}

sf::Color rgb(std::uint32_t value, sf::Uint8 alpha = 255)
{
    return sf::Color(static_cast<sf::Uint8>(value >> 16), static_cast<sf::Uint8>(value >> 8),
                     static_cast<sf::Uint8>(value), alpha);
}

sf::Color mixColour(sf::Color a, sf::Color b, float t)
{
    const auto lerp = [t](sf::Uint8 u, sf::Uint8 v)
    { return static_cast<sf::Uint8>(std::lround(u + (v - u) * t)); };
    return sf::Color(lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a));
}

/// Colours and headgear of one character variant.
struct Look
{
    sf::Color outline;
    sf::Color skin;
    sf::Color skinShade;
    sf::Color hair;
    sf::Color hairShade;
    sf::Color body;
    sf::Color bodyShade;
    sf::Color belt;
    sf::Color legs;
    sf::Color boots;
    sf::Color hands;
    sf::Color blade;
    sf::Color guard;
    bool helmet;
    sf::Color plume;
};

Look adventurerLook()
{
    Look look{};
    look.outline = rgb(0x24182B);
    look.skin = rgb(0xF2C9A0);
    look.skinShade = rgb(0xD9A07A);
    look.hair = rgb(0x8A5430);
    look.hairShade = rgb(0x5E3720);
    look.body = rgb(0x3FA34D);
    look.bodyShade = rgb(0x2C7A3A);
    look.belt = rgb(0x6B4226);
    look.legs = rgb(0x4C5A8E);
    look.boots = rgb(0x5A3A22);
    look.hands = look.skin;
    look.blade = rgb(0xE4ECF4);
    look.guard = rgb(0xE0A93B);
    look.helmet = false;
    return look;
}

/// The knight's "hair" colours are the helmet's metal.
Look knightLook()
{
    Look look{};
    look.outline = rgb(0x1E1A2A);
    look.skin = rgb(0xF2C9A0);
    look.skinShade = rgb(0xD9A07A);
    look.hair = rgb(0xC3CBD8);
    look.hairShade = rgb(0x8892A6);
    look.body = rgb(0xA7B1C2);
    look.bodyShade = rgb(0x737E94);
    look.belt = rgb(0xB23A48);
    look.legs = rgb(0x6C7488);
    look.boots = rgb(0x454B5C);
    look.hands = rgb(0x9AA4B6);
    look.blade = rgb(0xF4F8FF);
    look.guard = rgb(0xE8C04A);
    look.helmet = true;
    look.plume = rgb(0xD9434B);
    return look;
}

enum class Facing
{
    Down,
    Left,
    Right,
    Up
};

/// One picture of the character. "A" is the viewer's left limb when facing down
/// or up and the far limb when seen from the side; hands move with the bob.
struct Figure
{
    Facing facing = Facing::Down;
    int bob = 0; // positive lowers head and body
    Vec2 footA{13.5f, 28.5f};
    Vec2 footB{18.5f, 28.5f};
    Vec2 handA{10.f, 21.f};
    Vec2 handB{22.f, 21.f};
    bool blink = false;
    bool sword = false;
    float swordDegrees = 0.f;
    bool swoosh = false;
    Vec2 swooshCentre{16.f, 18.f};
    float swooshRadius = 10.f;
    float swooshFrom = 0.f;
    float swooshTo = 0.f;
};

Figure sideFigure()
{
    Figure f;
    f.facing = Facing::Left;
    f.footA = {17.5f, 28.5f};
    f.footB = {14.5f, 28.5f};
    f.handA = {18.5f, 21.5f};
    f.handB = {14.5f, 21.5f};
    return f;
}

void drawLimb(PixelGrid& g, Vec2 from, Vec2 to, float radius, sf::Color fill, sf::Color outline)
{
    drawPart(g, Mask([&](Vec2 p) { return segmentDistance(p, from, to) <= radius; }), fill,
             outline);
}

/// Repaints the pixels of `mask` that `where` selects, leaving the outline as it is.
template <class Where> void recolour(PixelGrid& g, const Mask& mask, Where where, sf::Color colour)
{
    for (int y = 0; y < scCell; ++y)
        for (int x = 0; x < scCell; ++x)
            if (mask(x, y) &&
                where(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}))
                g.set(x, y, colour);
}

/// A leg ending in a flat boot two rows high; in profile the boot reaches
/// `toe` pixels further towards the facing side.
void drawLeg(PixelGrid& g, const Look& look, Vec2 hip, Vec2 foot, bool far, float toe = 0.f)
{
    const sf::Color legs = far ? mixColour(look.legs, look.outline, 0.3f) : look.legs;
    const sf::Color boots = far ? mixColour(look.boots, look.outline, 0.3f) : look.boots;
    const auto inBoot = [&](Vec2 p)
    {
        return p.y >= foot.y - 1.5f && p.y <= foot.y + 0.5f && p.x >= foot.x - 1.5f - toe &&
               p.x <= foot.x + 1.5f;
    };
    const Mask leg(
        [&](Vec2 p) {
            return segmentDistance(p, hip, foot - Vec2{0.f, 1.f}) <= 1.1f || inBoot(p);
        });
    drawPart(g, leg, legs, look.outline);
    recolour(g, leg, inBoot, boots);
}

/// A sleeve ending in a hand.
void drawArm(PixelGrid& g, const Look& look, Vec2 shoulder, Vec2 hand, bool far)
{
    const Mask arm([&](Vec2 p) { return segmentDistance(p, shoulder, hand) <= 1.0f; });
    drawPart(g, arm, far ? look.bodyShade : look.body, look.outline);
    recolour(
        g, arm, [&](Vec2 p) { return length(p - hand) <= 1.3f; },
        far ? mixColour(look.hands, look.outline, 0.2f) : look.hands);
}

void drawSword(PixelGrid& g, const Look& look, Vec2 hand, float degrees)
{
    const Vec2 d = direction(degrees);
    const Vec2 n{-d.y, d.x};
    const Vec2 guardCentre = hand + d * 1.5f;
    drawLimb(g, hand + d * 2.f, hand + d * 10.f, 0.55f, look.blade, look.outline);
    drawLimb(g, guardCentre + n * 2.f, guardCentre - n * 2.f, 0.55f, look.guard, look.outline);
}

void drawSwoosh(PixelGrid& g, const Figure& f)
{
    for (int y = 0; y < scCell; ++y)
        for (int x = 0; x < scCell; ++x)
        {
            const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const Vec2 d = p - f.swooshCentre;
            float angle = std::atan2(d.y, d.x) * 180.f / scPi;
            while (angle < f.swooshFrom)
                angle += 360.f;
            if (angle > f.swooshTo)
                continue;
            const float r = length(d);
            if (std::fabs(r - f.swooshRadius) <= 0.6f)
                g.set(x, y, rgb(0xFFFFFF, 230));
            else if (std::fabs(r - f.swooshRadius + 1.f) <= 0.6f)
                g.set(x, y, rgb(0xFFFFFF, 120));
        }
}

void drawHead(PixelGrid& g, const Look& look, const Figure& f)
{
    const float top = static_cast<float>(f.bob);
    const Vec2 centre{16.f, 9.5f + top};
    const Mask head([&](Vec2 p) { return sdRoundBox(p, centre, {6.f, 5.5f}, 3.f) <= 0.f; });
    const bool side = f.facing == Facing::Left;
    const int y0 = 4 + f.bob; // first row of the head

    if (look.helmet)
    {
        // The plume sits behind the helmet and trails backwards in profile.
        if (side)
            drawLimb(g, {15.5f, 3.5f + top}, {22.5f, 2.5f + top}, 1.2f, look.plume, look.outline);
        else
            drawLimb(g, {16.f, 3.f + top}, {16.f, 1.f + top}, 1.3f, look.plume, look.outline);
    }

    const sf::Color face = look.helmet ? look.hair : look.skin;
    const sf::Color faceShade = look.helmet ? look.hairShade : look.skinShade;
    drawPart(g, head, face, look.outline, &faceShade);

    // Hair, or the helmet's visor, painted inside the head.
    for (int y = 0; y < scCell; ++y)
        for (int x = 0; x < scCell; ++x)
        {
            if (!head(x, y))
                continue;
            const int row = y - y0;
            bool hair = false;
            if (look.helmet)
            {
                const bool visor = row == 6 && f.facing != Facing::Up &&
                                   (side ? (x >= 10 && x <= 14) : (x >= 12 && x <= 19));
                if (visor)
                    g.set(x, y, look.outline);
                continue;
            }
            switch (f.facing)
            {
            case Facing::Up:
                hair = true;
                break;
            case Facing::Down:
            case Facing::Right:
                hair = row < 4 || ((x <= 11 || x >= 20) && row < 7) ||
                       (row == 4 && (x == 12 || x == 13 || x == 17));
                break;
            case Facing::Left:
                hair = row < 3 || (x >= 17 && row < 7) || (row == 3 && x >= 12 && x != 14);
                break;
            }
            if (hair)
            {
                const bool edge = !head(x + 1, y) || !head(x, y + 1);
                g.set(x, y, edge ? look.hairShade : look.hair);
            }
        }

    if (f.facing == Facing::Up)
        return;
    // Eyes: two pixels tall when open, a flat line when shut.
    const std::vector<int> eyes = side ? std::vector<int>{11} : std::vector<int>{13, 18};
    const sf::Color eyeColour = look.helmet ? rgb(0xFFF2B0) : look.outline;
    for (int ex : eyes)
    {
        if (look.helmet)
        {
            if (!f.blink)
                g.set(ex, y0 + 6, eyeColour);
        }
        else if (f.blink)
        {
            g.set(ex, y0 + 7, eyeColour);
            g.set(ex + (side ? -1 : (ex < 16 ? -1 : 1)), y0 + 7, eyeColour);
        }
        else
        {
            g.set(ex, y0 + 6, eyeColour);
            g.set(ex, y0 + 7, eyeColour);
        }
    }
}

void drawTorso(PixelGrid& g, const Look& look, const Figure& f)
{
    const float top = static_cast<float>(f.bob);
    const bool side = f.facing == Facing::Left;
    const Vec2 half = side ? Vec2{4.f, 4.f} : Vec2{5.f, 4.f};
    const Mask torso([&](Vec2 p) { return sdRoundBox(p, {16.f, 19.f + top}, half, 1.5f) <= 0.f; });
    drawPart(g, torso, look.body, look.outline, &look.bodyShade);
    for (int x = 0; x < scCell; ++x)
        if (torso(x, 21 + f.bob))
            g.set(x, 21 + f.bob, look.belt);
}

/// Draws the figure into a fresh cell. Facing right is the left-facing picture mirrored.
PixelGrid renderFigure(const Look& look, Figure f)
{
    if (f.facing == Facing::Right)
    {
        f.facing = Facing::Left;
        return renderFigure(look, f).mirrored();
    }
    PixelGrid g(scCell, scCell);
    const float bob = static_cast<float>(f.bob);
    const Vec2 down{0.f, bob};
    const Vec2 handA = f.handA + down;
    const Vec2 handB = f.handB + down;

    if (f.swoosh)
        drawSwoosh(g, f);

    if (f.facing == Facing::Left)
    {
        const Vec2 shoulderA{17.f, 16.5f + bob};
        const Vec2 shoulderB{15.5f, 16.5f + bob};
        drawArm(g, look, shoulderA, handA, true);
        drawLeg(g, look, {16.5f, 22.5f + bob}, f.footA, true, 1.f);
        drawTorso(g, look, f);
        drawLeg(g, look, {15.5f, 22.5f + bob}, f.footB, false, 1.f);
        drawHead(g, look, f);
        if (f.sword)
            drawSword(g, look, handB, f.swordDegrees);
        drawArm(g, look, shoulderB, handB, false);
        return g;
    }

    // Facing the viewer or away: the sword is in the character's right hand,
    // which is on the viewer's left when facing down and on the right facing up.
    const Vec2 shoulderA{10.f, 16.5f + bob};
    const Vec2 shoulderB{22.f, 16.5f + bob};
    const bool swordInA = f.facing == Facing::Down;
    drawLeg(g, look, {13.5f, 22.5f + bob}, f.footA, false);
    drawLeg(g, look, {18.5f, 22.5f + bob}, f.footB, false);
    drawTorso(g, look, f);
    drawHead(g, look, f);
    if (f.sword)
        drawSword(g, look, swordInA ? handA : handB, f.swordDegrees);
    drawArm(g, look, shoulderA, handA, false);
    drawArm(g, look, shoulderB, handB, false);
    return g;
}

/// Hit flash: everything but the outline turns nearly white.
PixelGrid flashed(const PixelGrid& cell, const Look& look)
{
    PixelGrid out = cell;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
        {
            const sf::Color c = cell.get(x, y);
            if (c.a > 0 && c != look.outline)
                out.set(x, y, mixColour(c, rgb(0xFFF4F4, c.a), 0.75f));
        }
    return out;
}

/// The figure lying on its side, its lowest pixel `lift` rows above the ground row.
PixelGrid lyingDown(const PixelGrid& standing, int lift)
{
    PixelGrid out(scCell, scCell);
    int lowest = 0;
    for (int y = 0; y < scCell; ++y)
        for (int x = 0; x < scCell; ++x)
            if (standing.get(x, y).a > 0)
                lowest = std::max(lowest, x);
    const int shift = 30 - lift - lowest;
    for (int y = 0; y < scCell; ++y)
        for (int x = 0; x < scCell; ++x)
            out.set(scCell - 1 - y, x + shift, standing.get(x, y));
    return out;
}

/// The four walking pictures: contact, passing, contact on the other foot,
/// passing. The lifted foot tells the two passing pictures apart.
std::vector<Figure> walkCycle(Facing facing)
{
    std::vector<Figure> frames(4);
    if (facing == Facing::Left || facing == Facing::Right)
    {
        for (Figure& f : frames)
            f = sideFigure();
        frames[0].footB = {12.5f, 28.5f};
        frames[0].footA = {19.5f, 28.5f};
        frames[0].handB = {20.f, 20.5f};
        frames[0].handA = {12.f, 20.5f};
        frames[1].bob = -1;
        frames[1].footB = {15.5f, 28.5f};
        frames[1].footA = {17.5f, 26.5f};
        frames[1].handB = {16.5f, 21.5f};
        frames[1].handA = {16.5f, 21.5f};
        frames[2].footB = {19.5f, 28.5f};
        frames[2].footA = {12.5f, 28.5f};
        frames[2].handB = {11.5f, 20.5f};
        frames[2].handA = {20.f, 20.5f};
        frames[3].bob = -1;
        frames[3].footB = {16.5f, 26.5f};
        frames[3].footA = {15.5f, 28.5f};
        frames[3].handB = {15.5f, 21.5f};
        frames[3].handA = {17.5f, 21.5f};
    }
    else
    {
        // Facing the viewer a forward foot sits lower on screen; facing away, higher.
        const float toward = facing == Facing::Down ? 1.f : -1.f;
        frames[0].footA = {13.5f, 28.5f + toward};
        frames[0].footB = {18.5f, 28.5f - toward};
        frames[0].handA = {10.f, 21.f - toward};
        frames[0].handB = {22.f, 21.f + toward};
        frames[1].bob = -1;
        frames[1].footB = {18.5f, 26.5f};
        frames[2].footA = {13.5f, 28.5f - toward};
        frames[2].footB = {18.5f, 28.5f + toward};
        frames[2].handA = {10.f, 21.f + toward};
        frames[2].handB = {22.f, 21.f - toward};
        frames[3].bob = -1;
        frames[3].footA = {13.5f, 26.5f};
    }
    for (Figure& f : frames)
        f.facing = facing;
    return frames;
}

/// Wind-up, raise, strike with a swoosh, recover.
std::vector<Figure> attack(Facing facing)
{
    std::vector<Figure> frames(4);
    for (Figure& f : frames)
    {
        f = (facing == Facing::Left || facing == Facing::Right) ? sideFigure() : Figure{};
        f.facing = facing;
        f.sword = true;
    }
    switch (facing)
    {
    case Facing::Down:
        frames[0].handA = {8.5f, 14.5f};
        frames[0].swordDegrees = -100.f;
        frames[1].handA = {8.5f, 18.5f};
        frames[1].swordDegrees = 180.f;
        frames[2].bob = 1;
        frames[2].footA = {13.5f, 29.5f};
        frames[2].handA = {13.5f, 23.5f};
        frames[2].swordDegrees = 90.f;
        frames[2].swoosh = true;
        frames[2].swooshCentre = {14.f, 20.f};
        frames[2].swooshRadius = 11.f;
        frames[2].swooshFrom = 95.f;
        frames[2].swooshTo = 190.f;
        frames[3].handA = {11.5f, 22.5f};
        frames[3].swordDegrees = 120.f;
        break;
    case Facing::Left:
    case Facing::Right:
        frames[0].handB = {19.5f, 15.5f};
        frames[0].swordDegrees = -60.f;
        frames[1].handB = {16.5f, 12.5f};
        frames[1].swordDegrees = -110.f;
        frames[2].bob = 1;
        frames[2].footB = {11.5f, 28.5f};
        frames[2].footA = {19.5f, 28.5f};
        frames[2].handB = {8.5f, 19.5f};
        frames[2].swordDegrees = 180.f;
        frames[2].swoosh = true;
        frames[2].swooshCentre = {15.f, 19.f};
        frames[2].swooshRadius = 12.f;
        frames[2].swooshFrom = 175.f;
        frames[2].swooshTo = 265.f;
        frames[3].footB = {11.5f, 28.5f};
        frames[3].footA = {19.5f, 28.5f};
        frames[3].handB = {10.5f, 21.5f};
        frames[3].swordDegrees = 150.f;
        break;
    case Facing::Up:
        frames[0].handB = {23.5f, 20.5f};
        frames[0].swordDegrees = 60.f;
        frames[1].handB = {23.5f, 14.5f};
        frames[1].swordDegrees = -20.f;
        frames[2].bob = 1;
        frames[2].footB = {18.5f, 27.5f};
        frames[2].handB = {18.5f, 9.5f};
        frames[2].swordDegrees = -90.f;
        frames[2].swoosh = true;
        frames[2].swooshCentre = {16.f, 14.f};
        frames[2].swooshRadius = 11.f;
        frames[2].swooshFrom = -95.f;
        frames[2].swooshTo = 5.f;
        frames[3].handB = {21.5f, 13.5f};
        frames[3].swordDegrees = -45.f;
        break;
    }
    return frames;
}

/// Character sheet, 8 x 5 cells. Rows 0 to 3 hold the walk (cells 0-3) and the
/// attack (cells 4-7) facing down, left, right and up; row 4 holds idle (32-34),
/// the hit flash and recoil (35, 36) and the fall (37-39). data/layouts.json
/// ("Character") lists the same cells.
sf::Image makeCharacterSheet(const Look& look)
{
    PixelGrid sheet(8 * scCell, 5 * scCell);
    const auto put = [&](int cellIndex, const PixelGrid& cell)
    { sheet.blit(cell, (cellIndex % 8) * scCell, (cellIndex / 8) * scCell); };

    const std::array<Facing, 4> rows = {Facing::Down, Facing::Left, Facing::Right, Facing::Up};
    for (int row = 0; row < 4; ++row)
    {
        const std::vector<Figure> walk = walkCycle(rows[static_cast<std::size_t>(row)]);
        const std::vector<Figure> strike = attack(rows[static_cast<std::size_t>(row)]);
        for (int i = 0; i < 4; ++i)
        {
            put(row * 8 + i, renderFigure(look, walk[static_cast<std::size_t>(i)]));
            put(row * 8 + 4 + i, renderFigure(look, strike[static_cast<std::size_t>(i)]));
        }
    }

    Figure idle;
    put(32, renderFigure(look, idle));
    Figure breathe;
    breathe.bob = 1;
    put(33, renderFigure(look, breathe));
    Figure blink;
    blink.blink = true;
    put(34, renderFigure(look, blink));

    Figure recoil;
    recoil.bob = -1;
    recoil.blink = true;
    recoil.handA = {8.5f, 17.5f};
    recoil.handB = {23.5f, 17.5f};
    recoil.footB = {18.5f, 27.5f};
    put(35, flashed(renderFigure(look, recoil), look));
    put(36, renderFigure(look, recoil));

    Figure kneel;
    kneel.bob = 4;
    kneel.blink = true;
    kneel.footA = {12.5f, 28.5f};
    kneel.footB = {19.5f, 28.5f};
    kneel.handA = {10.5f, 22.5f};
    kneel.handB = {21.5f, 22.5f};
    put(37, renderFigure(look, kneel));
    Figure fallen;
    fallen.blink = true;
    const PixelGrid lying = renderFigure(look, fallen);
    put(38, lyingDown(lying, 3));
    put(39, lyingDown(lying, 0));
    return sheet.toImage();
}

/// Colour ramp of the effects, from the hottest to smoke.
struct EffectPalette
{
    std::array<sf::Color, 5> fire; // white-hot, bright, mid, deep, embers
    sf::Color smoke;
    sf::Color smokeDark;
    sf::Color outline;
};

const EffectPalette scFirePalette = {
    {rgb(0xFFFBE0), rgb(0xFFDE59), rgb(0xFF9128), rgb(0xDC3C28), rgb(0x7A1E2E)},
    rgb(0x8A8094),
    rgb(0x5C5468),
    rgb(0x3A1426)};

const EffectPalette scMagicPalette = {
    {rgb(0xF0FCFF), rgb(0x96E6FF), rgb(0x5A9CFF), rgb(0x7A50E6), rgb(0x3C1E78)},
    rgb(0x7E7AA8),
    rgb(0x54507A),
    rgb(0x1C1240)};

sf::Color fireColour(const EffectPalette& palette, float heat)
{
    if (heat > 1.f)
        return palette.fire[0];
    if (heat > 0.75f)
        return palette.fire[1];
    if (heat > 0.5f)
        return palette.fire[2];
    if (heat > 0.3f)
        return palette.fire[3];
    return palette.fire[4];
}

/// Six explosion pictures: a flash, a growing fireball that cools from the
/// outside, then smoke that thins out and rises.
PixelGrid explosionFrame(const EffectPalette& palette, int frame)
{
    constexpr std::array<float, 6> radius = {4.5f, 8.f, 11.f, 12.5f, 13.f, 13.f};
    constexpr std::array<float, 6> temperature = {1.8f, 1.5f, 1.15f, 0.85f, 0.55f, 0.3f};
    constexpr std::array<float, 6> dissolve = {0.f, 0.f, 0.f, 0.08f, 0.3f, 0.55f};
    const Vec2 centre{16.f, 18.f};
    const float r = radius[static_cast<std::size_t>(frame)];
    const float rise = static_cast<float>(frame) * 0.9f;

    // Lumps of the fireball: the same layout in every frame, scaled with the radius.
    Prng prng(0x51A7E);
    struct Blob
    {
        Vec2 offset;
        float size;
    };
    std::vector<Blob> blobs = {{{0.f, 0.f}, 0.75f}};
    for (int i = 0; i < 7; ++i)
    {
        const float angle = 360.f * static_cast<float>(i) / 7.f + prng.range(-20.f, 20.f);
        blobs.push_back({direction(angle) * prng.range(0.35f, 0.6f), prng.range(0.42f, 0.6f)});
    }

    std::vector<float> heat(scCell * scCell, 0.f);
    for (int y = 0; y < scCell; ++y)
        for (int x = 0; x < scCell; ++x)
        {
            const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            float h = 0.f;
            for (const Blob& b : blobs)
            {
                const Vec2 c = centre + b.offset * r - Vec2{0.f, rise * (1.f + b.offset.y)};
                h = std::max(h, 1.f - length(p - c) / (b.size * r));
            }
            heat[static_cast<std::size_t>(y * scCell + x)] = h;
        }

    PixelGrid cell(scCell, scCell);
    const auto heatAt = [&](int x, int y)
    {
        return (x < 0 || y < 0 || x >= scCell || y >= scCell)
                   ? 0.f
                   : heat[static_cast<std::size_t>(y * scCell + x)];
    };
    for (int y = 0; y < scCell; ++y)
        for (int x = 0; x < scCell; ++x)
        {
            const float h = heatAt(x, y);
            if (h <= 0.f)
                continue;
            const float n = valueNoise(static_cast<float>(x), static_cast<float>(y), 3.f,
                                       17u + static_cast<std::uint32_t>(frame)) -
                            0.5f;
            if (h + n * 0.8f < dissolve[static_cast<std::size_t>(frame)])
                continue;
            const float v = h * temperature[static_cast<std::size_t>(frame)] + n * 0.3f;
            sf::Color c;
            if (frame >= 3 && v < 0.35f)
                c = (n > 0.f) ? palette.smoke : palette.smokeDark;
            else
                c = fireColour(palette, v);
            cell.set(x, y, c);
        }

    // A dark rim keeps the fireball readable on light backgrounds.
    PixelGrid out = cell;
    if (frame <= 3)
        for (int y = 0; y < scCell; ++y)
            for (int x = 0; x < scCell; ++x)
                if (cell.get(x, y).a == 0 &&
                    (cell.get(x - 1, y).a > 0 || cell.get(x + 1, y).a > 0 ||
                     cell.get(x, y - 1).a > 0 || cell.get(x, y + 1).a > 0))
                    out.set(x, y, palette.outline);

    if (frame <= 1)
    {
        // Sparks thrown out by the blast.
        for (int i = 0; i < 8; ++i)
        {
            const Vec2 d = direction(22.5f + 45.f * static_cast<float>(i));
            const float from = r + 2.f + static_cast<float>(frame) * 3.f;
            for (float t = from; t < from + 2.5f; t += 0.5f)
            {
                const Vec2 p = centre + d * t;
                out.set(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)),
                        palette.fire[1]);
            }
        }
    }
    return out;
}

/// Six pictures of a campfire that loop seamlessly: every motion is a whole
/// number of periods over the six frames.
PixelGrid flameFrame(const EffectPalette& palette, int frame)
{
    const float phase = 2.f * scPi * static_cast<float>(frame) / 6.f;
    PixelGrid cell(scCell, scCell);
    const float baseY = 25.f;
    const float height = 19.f;
    for (int y = 0; y < scCell; ++y)
        for (int x = 0; x < scCell; ++x)
        {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float h = (baseY - py) / height; // 0 at the base, 1 at the tip
            if (h < -0.12f || h > 1.f)
                continue;
            const float hc = std::max(h, 0.f);
            const float sway = std::sin(phase + hc * 3.2f) * hc * 2.6f +
                               std::sin(2.f * phase + hc * 7.f) * hc * 0.8f;
            const float flicker = 1.f + 0.12f * std::sin(3.f * phase + hc * 9.f);
            const float halfWidth =
                7.5f * std::pow(1.f - hc, 0.75f) * flicker + (h < 0.f ? -1.5f : 0.f);
            const float dx = std::fabs(px - 16.f - sway);
            if (dx > halfWidth)
                continue;
            const float v = (1.f - dx / std::max(halfWidth, 0.01f)) * 1.1f - hc * 0.55f + 0.35f;
            cell.set(x, y, fireColour(palette, v));
        }

    // Embers climbing out of the fire.
    for (int i = 0; i < 3; ++i)
    {
        const int step = (frame + i * 2) % 6;
        const float ey = 16.f - static_cast<float>(step) * 2.5f;
        const float ex = 16.f + std::sin(phase + static_cast<float>(i) * 2.1f) * 5.f +
                         (static_cast<float>(i) - 1.f) * 3.f;
        cell.set(static_cast<int>(ex), static_cast<int>(ey), palette.fire[1]);
    }

    PixelGrid out = cell;
    for (int y = 0; y < scCell; ++y)
        for (int x = 0; x < scCell; ++x)
            if (cell.get(x, y).a == 0 && (cell.get(x - 1, y).a > 0 || cell.get(x + 1, y).a > 0 ||
                                          cell.get(x, y - 1).a > 0 || cell.get(x, y + 1).a > 0))
                out.set(x, y, palette.outline);

    // Two crossed logs under the flame.
    const sf::Color wood = rgb(0x8A5A34);
    const sf::Color woodShade = rgb(0x5E3A22);
    drawPart(out,
             Mask(
                 [](Vec2 p) {
                     return segmentDistance(p, {8.f, 28.5f}, {24.f, 25.5f}) <= 1.3f;
                 }),
             wood, rgb(0x2A1A1E), &woodShade);
    drawPart(out,
             Mask(
                 [](Vec2 p) {
                     return segmentDistance(p, {8.f, 25.5f}, {24.f, 28.5f}) <= 1.3f;
                 }),
             wood, rgb(0x2A1A1E), &woodShade);
    return out;
}

/// Effects sheet, 6 x 2 cells: the explosion in row 0 (cells 0-5), the campfire
/// in row 1 (cells 6-11). Drawn on 32-pixel cells, then enlarged by `scale`.
sf::Image makeEffectsSheet(const EffectPalette& palette, int scale)
{
    PixelGrid sheet(6 * scCell, 2 * scCell);
    for (int i = 0; i < 6; ++i)
    {
        sheet.blit(explosionFrame(palette, i), i * scCell, 0);
        sheet.blit(flameFrame(palette, i), i * scCell, scCell);
    }
    return (scale == 1 ? sheet : sheet.scaled(scale)).toImage();
}

// ---------------------------------------------------------------------------
// Sounds

constexpr unsigned scSampleRate = 44100;

/// One struck partial: frequency, level, decay time constant in seconds.
struct Partial
{
    float frequency;
    float level;
    float decay;
};

/// Adds a note that starts at `start` seconds: a short linear attack, then an
/// exponential decay per partial.
void addNote(std::vector<float>& signal, float start, const std::vector<Partial>& partials)
{
    constexpr float attack = 0.004f;
    const std::size_t first = static_cast<std::size_t>(start * scSampleRate);
    for (std::size_t i = first; i < signal.size(); ++i)
    {
        const float t = static_cast<float>(i - first) / scSampleRate;
        const float rise = std::min(t / attack, 1.f);
        float v = 0.f;
        for (const Partial& p : partials)
            v += p.level * std::exp(-t / p.decay) * std::sin(2.f * scPi * p.frequency * t);
        signal[i] += rise * v;
    }
}

/// Scales to a peak well below full scale, fades the tail out and converts to 16 bits.
std::vector<sf::Int16> toSamples(const std::vector<float>& signal)
{
    float peak = 0.f;
    for (float v : signal)
        peak = std::max(peak, std::fabs(v));
    const std::size_t fade = scSampleRate / 20;
    std::vector<sf::Int16> samples(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const std::size_t left = signal.size() - i;
        const float tail = left < fade ? static_cast<float>(left) / static_cast<float>(fade) : 1.f;
        samples[i] = static_cast<sf::Int16>(std::lround(signal[i] / peak * 0.7f * tail * 32767.f));
    }
    return samples;
}

std::vector<Partial> chimeNote(float f)
{
    return {{f, 1.f, 0.45f},
            {2.f * f, 0.32f, 0.25f},
            {3.f * f, 0.12f, 0.14f},
            {4.2f * f, 0.05f, 0.08f}};
}

/// Rising two-note chime (E5 then B5), 1.2 s.
std::vector<sf::Int16> makeLoadingSound()
{
    std::vector<float> signal(static_cast<std::size_t>(1.2f * scSampleRate), 0.f);
    addNote(signal, 0.f, chimeNote(659.26f));
    addNote(signal, 0.16f, chimeNote(987.77f));
    return toSamples(signal);
}

/// Low bell on A3 with the slightly inharmonic partials of a struck bell, 1.6 s.
std::vector<sf::Int16> makeEngineSound()
{
    std::vector<float> signal(static_cast<std::size_t>(1.6f * scSampleRate), 0.f);
    const float f = 220.f;
    addNote(signal, 0.f,
            {{0.5f * f, 0.35f, 1.0f},
             {f, 1.f, 0.8f},
             {1.19f * f, 0.45f, 0.6f},
             {1.5f * f, 0.35f, 0.5f},
             {2.f * f, 0.4f, 0.4f},
             {2.52f * f, 0.18f, 0.25f},
             {3.01f * f, 0.12f, 0.18f}});
    return toSamples(signal);
}

// ---------------------------------------------------------------------------
// ZIP archive with stored (uncompressed) entries

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("readFile - Failed to read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Writes `files` into a ZIP archive at the archive's top level, under their
/// file names. A fixed time stamp keeps the archive identical between runs.
void writeZip(const fs::path& archive, const std::vector<fs::path>& files)
{
    constexpr zip::Stamp stamp{12u << 11,                                // 12:00:00
                               ((2024u - 1980u) << 9) | (1u << 5) | 1u}; // 2024-01-01
    std::vector<zip::Entry> entries;
    for (const fs::path& file : files)
        entries.push_back({file.filename().string(), readFile(file), {}, {}, {}, {}});
    const std::string bytes = zip::archive(entries, stamp);
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("writeZip - Failed to write " + archive.string());
}

// ---------------------------------------------------------------------------

void saveImage(const sf::Image& image, const fs::path& path)
{
    if (!image.saveToFile(path.string()))
        throw std::runtime_error("saveImage - Failed to write " + path.string());
}

/// Writes mono 16-bit samples as a WAV file. The sound file writer is used
/// rather than a sound buffer, which would open an audio device for nothing.
void saveSound(const std::vector<sf::Int16>& samples, const fs::path& path)
{
    sf::OutputSoundFile file;
    if (!file.openFromFile(path.string(), scSampleRate, 1))
        throw std::runtime_error("saveSound - Failed to write " + path.string());
    file.write(samples.data(), samples.size());
}

/// Writes every generated asset under `root`.
void generate(const fs::path& root)
{
    const fs::path textures = root / "textures";
    const fs::path examples = textures / "examples";
    const fs::path sfx = root / "audio" / "sfx";
    fs::create_directories(examples);
    fs::create_directories(sfx);

    saveImage(makeIcon(), textures / "icon.png");
    saveImage(makeStudioLogo(), textures / "quelvo.png");
    saveImage(makeEngineLogo(), textures / "ostrel.png");
    saveImage(makePlayIcon(), textures / "play.png");
    saveImage(makePauseIcon(), textures / "pause.png");

    saveImage(makeCharacterSheet(adventurerLook()), examples / "character_adventurer.png");
    saveImage(makeCharacterSheet(knightLook()), examples / "character_knight.png");
    saveImage(makeEffectsSheet(scFirePalette, 1), examples / "effects_fire.png");
    saveImage(makeEffectsSheet(scMagicPalette, 2), examples / "effects_magic.png");
    writeZip(textures / "examples.zip",
             {examples / "character_knight.png", examples / "effects_magic.png"});

    saveSound(makeLoadingSound(), sfx / "loading.wav");
    saveSound(makeEngineSound(), sfx / "ostrel.wav");
}

} // namespace
} // namespace quelvo

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: murvane_assetgen <assetsDir>\n";
        return 2;
    }
    try
    {
        quelvo::generate(argv[1]);
    }
    catch (const std::exception& e)
    {
        std::cerr << "murvane_assetgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
