/*
 * Turns a RIFF/WAVE file into interleaved float samples and measures how loud they are. The reader
 * walks the chunks in file order, takes the sample layout from the format chunk and returns at the
 * first data chunk, so the layout must come before the data. The peak measurement also serves the
 * search for the first sound, which applies it to one short block after another.
 */
#include "support/ChildProcess.hpp"
#include "support/ProgramHarness.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quelvo::test
{

namespace fs = std::filesystem;

namespace
{

std::uint32_t readLittle(const std::string& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

} // namespace

// The range is half open and clamped to the recording: 0.5 to 1.0 s at 44100 Hz covers frames
// 22050 to 44099, in every channel.
float WaveData::peak(double fromSeconds, double toSeconds) const
{
    if (channels == 0 || sampleRate == 0)
        return 0.f;
    const auto clampFrame = [this](double seconds)
    {
        const double frame = std::floor(seconds * sampleRate);
        return static_cast<std::size_t>(std::clamp(frame, 0.0, static_cast<double>(frames())));
    };
    float result = 0.f;
    for (std::size_t i = clampFrame(fromSeconds) * channels; i < clampFrame(toSeconds) * channels;
         ++i)
        result = std::max(result, std::abs(samples[i]));
    return result;
}

// Scans 10 ms blocks and returns the start of the first whose peak is strictly above the
// threshold, so the answer can precede the sound by up to a block.
std::optional<double> WaveData::firstSoundAt(float threshold) const
{
    if (sampleRate == 0)
        return std::nullopt;
    const double block = 0.01;
    const double length = static_cast<double>(frames()) / sampleRate;
    for (double start = 0.0; start < length; start += block)
        if (peak(start, start + block) > threshold)
            return start;
    return std::nullopt;
}

std::optional<WaveData> readWave(const fs::path& file)
{
    const std::string bytes = readWholeFile(file);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    unsigned format = 0, bits = 0;
    WaveData wave;
    std::size_t at = 12;
    while (at + 8 <= bytes.size())
    {
        const std::string id = bytes.substr(at, 4);
        std::size_t size = readLittle(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + size <= bytes.size())
        {
            format = readLittle(bytes, body, 2);
            wave.channels = readLittle(bytes, body + 2, 2);
            wave.sampleRate = readLittle(bytes, body + 4, 4);
            bits = readLittle(bytes, body + 14, 2);
            // The extensible tag keeps the real format code in the two bytes at offset 24, so the
            // chunk must hold at least 26.
            if (format == 0xFFFE && size >= 26)
                format = readLittle(bytes, body + 24, 2);
        }
        else if (id == "data")
        {
            // A writer that never got to close its file leaves the size unset.
            if (size == 0 || size == 0xFFFFFFFFu || body + size > bytes.size())
                size = bytes.size() - body;
            if (wave.channels == 0 || (format != 1 && format != 3) || bits % 8 != 0 || bits == 0)
                return std::nullopt;
            const std::size_t width = bits / 8;
            const std::size_t frame = width * wave.channels;
            // Whole frames only: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames, so 4 samples,
            // and the last 2 bytes are dropped.
            const std::size_t count = size / frame * wave.channels;
            wave.samples.reserve(count);
            for (std::size_t i = 0; i < count; ++i)
            {
                const std::size_t p = body + i * width;
                const std::uint32_t raw = readLittle(bytes, p, static_cast<int>(width));
                float value = 0.f;
                if (format == 3 && width == 4)
                    std::memcpy(&value, &raw, sizeof value);
                else if (width == 1)
                    value = (static_cast<float>(raw) - 128.f) / 128.f;
                else
                {
                    // Sign-extend from the sample's width.
                    const int shift = 32 - static_cast<int>(bits);
                    // With 16 bits, raw 0x8000 shifted up by 16 and back becomes -32768, which the
                    // division by 32768 turns into -1.0.
                    const auto signedValue = static_cast<std::int32_t>(raw << shift) >> shift;
                    value = static_cast<float>(signedValue) / static_cast<float>(1u << (bits - 1));
                }
                wave.samples.push_back(value);
            }
            return wave;
        }
        // Chunks are padded to an even length: a 5-byte body advances by 6.
        at = body + size + (size % 2);
    }
    return std::nullopt;
}

} // namespace quelvo::test
