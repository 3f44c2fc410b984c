// Making a square picture repeat without seams.
#pragma once

#include <vector>

#include "tools/convert/pipeline/dac_quantiser.h"

namespace convert {

// Within a fifth of the picture from each edge it is blended with its mirror
// image, half and half at the edge itself and fading smoothly to nothing, so that
// opposite edges meet in the same colours. Across first, then down.
void makeSeamless(std::vector<Rgb>& pixels, int size);

}  // namespace convert
