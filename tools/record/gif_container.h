// The bytes of an animated GIF around its images, as the recorder's files hold
// them: the header and logical screen with the animation's colour table and the
// loop for ever, each frame's delay, the trailer. Written here without giflib,
// for a build that has none (the page's module); the recorder's file gets the
// same bytes from giflib.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace record {

// The delay of frame `index` (0 for the first) in centiseconds, GIF's unit, for
// an animation of `framesPerSecond`: each frame ends at its exact time rounded,
// so at 35 frames a second the delays run 3, 3, 3, 2, 3, 3, 3 and every 7 frames
// take exactly 20 centiseconds.
int frameDelay(uint64_t index, double framesPerSecond);

namespace gif {

// GIF89a's header, a logical screen of width x height whose table is the colours
// of the first frame's registers `palette`, and the application extension that
// loops the animation for ever.
void appendScreen(int width, int height, const std::array<uint8_t, 768>& palette,
                  std::vector<uint8_t>& bytes);

// The graphic control extension before a frame: shown `delay` centiseconds, left
// in place for the next, no transparent colour.
void appendDelay(int delay, std::vector<uint8_t>& bytes);

// The byte that ends the file.
inline constexpr uint8_t kTrailer = 0x3B;

}  // namespace gif
}  // namespace record
