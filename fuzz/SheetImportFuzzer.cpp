// Any description beside a sheet, read as the program reads it and played: every pose of the
// style it gives is chosen and stepped with the panel's controls used in between.
//
// Input: the description's text, a NUL, then the sheet size and the steps. Reading never throws
// and never ends the run; a crash, a sanitizer report, a frame outside its pose or a frame
// rectangle other than the file's is a finding.

#include "FuzzSupport.hpp"
#include "animator/model/Animation.hpp"
#include "animator/import/SheetImport.hpp"
#include "animator/model/StyleFrames.hpp"

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

using nlohmann::json;
using namespace quelvo;
using namespace quelvo::fuzz;

namespace
{

constexpr int scMaxSteps = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [text, rest] = splitAtNul(data, size);
    FuzzedDataProvider input(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
    const json style = sheetImport::importDescription("s.json", "s.png", text);
    FUZZ_REQUIRE(style.is_object() && style.contains("image") && style.contains("source"));
    FUZZ_REQUIRE(style.contains("importProblem") != style.contains("rects"));

    const sf::Vector2u sheet(input.ConsumeIntegralInRange(0u, 1u << 14),
                             input.ConsumeIntegralInRange(0u, 1u << 14));
    // A copy to the layouts must be a grid style the animation plays as any other.
    const json grid = sheetImport::gridStyleOf(style, sheet);
    Animation animation(grid.is_null() ? json::object() : json{{"grid", grid}},
                        input.ConsumeIntegralInRange(-2, 60));
    animation.setImportedStyles({{"s", style}});
    animation.setPlaybackSpeed(input.ConsumeIntegralInRange(-10, 1000));
    FUZZ_REQUIRE(animation.sheetOpened("s.png"));

    for (int i = 0; i < scMaxSteps && input.remaining_bytes() > 0; ++i)
    {
        switch (input.ConsumeIntegralInRange(0, 5))
        {
        case 0:
            animation.pickStyle(input.ConsumeIntegralInRange(0, 2));
            break;
        case 1:
            animation.pickPose(input.ConsumeIntegralInRange(0, 15));
            break;
        case 2:
            animation.play();
            break;
        case 3:
            if (animation.frameCount() > 0)
                animation.setFrame(input.ConsumeIntegralInRange(0, 40));
            break;
        default:
            animation.update(sf::microseconds(input.ConsumeIntegralInRange(0, 2000000)));
            break;
        }
        if (!animation.unplayableNote().empty() || !animation.hasPose())
            continue;
        const std::size_t count = animation.frameCount();
        FUZZ_REQUIRE(animation.frame() >= 0 && static_cast<std::size_t>(animation.frame()) < count);
        const FrameRect shown = animation.currentFrame(sheet);
        const json& played = animation.styleNamed(animation.styleName());
        const int cell = animation.poseCells().at(static_cast<std::size_t>(animation.frame()));
        FUZZ_REQUIRE(shown == frameOf(played, sheet, cell));
    }
    return 0;
}
