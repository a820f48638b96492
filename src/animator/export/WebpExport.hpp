#pragma once

#include <SFML/Graphics/Image.hpp>

#include <string>
#include <vector>

namespace quelvo
{

/// The lossless animated WebP of `frames` (all of one size, at least one),
/// each shown for its delay in `delaysMs` (one per frame, milliseconds),
/// repeating forever when `loop`, else playing once. Every pixel keeps its
/// colour and its alpha exactly. Throws std::runtime_error saying why when
/// the frames cannot be encoded (too large: a side over 16383 pixels).
std::string encodeWebp(const std::vector<sf::Image>& frames, const std::vector<int>& delaysMs,
                       bool loop);

} // namespace quelvo
