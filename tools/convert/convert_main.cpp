// vistador-convert: makes a picture and palette for Vistador from an image.
//
//   vistador-convert IMAGE BASE [--fit] [--tile] [--dither none|floyd-steinberg] [--force]
//                    [--preview FILE.png]
//
// Reads IMAGE (PNG, JPEG, GIF, BMP, WebP, TIFF, ...), takes its centred square
// (--fit: all of it, padded with black), resamples it to 128 x 128 and fits it to
// at most 256 colours the VGA's DAC can show. Writes BASE.vga and BASE.pal, so
// that `vistador BASE` zooms it. --tile blends the edges so that the repeated
// picture shows no seams.
#include "tools/common/tool_process.h"
#include "tools/convert/convert_run.h"

int main(int argc, char** argv) {
  tool::prepareProcess("vistador-convert");
  return tool::runWithinResources(runConverter, argc, argv);
}
