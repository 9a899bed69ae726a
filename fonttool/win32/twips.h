// The forms give positions and sizes in twips: 15 to a pixel at 96 dots per inch.
#pragma once

namespace runefold::win {

// Twips to whole pixels, rounded to the nearest.
constexpr int Px(int twips) { return (twips + 7) / 15; }

}  // namespace runefold::win
