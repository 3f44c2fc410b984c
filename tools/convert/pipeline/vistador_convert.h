/* The converter's work after decoding, for any caller that speaks C (a web page
 * through WebAssembly, for one): decoded pixels in, the picture file, the palette
 * file and the preview out. The same pixels give the same bytes, whoever calls. */
#ifndef VISTADOR_CONVERT_H
#define VISTADOR_CONVERT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* flags, or-ed together */
#define VISTADOR_CONVERT_FIT 1    /* the whole image, padded with black (else its centred square) */
#define VISTADOR_CONVERT_TILE 2   /* blend the edges so that the repeated picture has no seams */
#define VISTADOR_CONVERT_DITHER 4 /* Floyd-Steinberg dithering (else the nearest colour) */

#define VISTADOR_CONVERT_PICTURE_BYTES 16388           /* BASE.vga */
#define VISTADOR_CONVERT_PALETTE_BYTES 768             /* BASE.pal */
#define VISTADOR_CONVERT_PREVIEW_BYTES (256 * 256 * 3) /* RGB, each pixel 2 x 2 */

/* The largest image taken: each side, and width times height. */
#define VISTADOR_CONVERT_MAX_SIDE 16384
#define VISTADOR_CONVERT_MAX_PIXELS 50000000

/* what vistador_convert_pixels returns when it converts nothing */
#define VISTADOR_CONVERT_BAD_ARGUMENTS (-1) /* a null pointer, a side below 1, unknown flags */
#define VISTADOR_CONVERT_TOO_LARGE (-2)     /* beyond the largest image taken */

/* Converts `width` x `height` RGBA pixels (8 bits a channel, top row first,
 * width * height * 4 bytes) and writes VISTADOR_CONVERT_PICTURE_BYTES to
 * `picture_out`, VISTADOR_CONVERT_PALETTE_BYTES to `palette_out` and, unless it
 * is null, VISTADOR_CONVERT_PREVIEW_BYTES to `preview_rgb_out`. Returns the
 * number of palette entries used (1..256), or one of the codes above, having
 * written nothing. */
int vistador_convert_pixels(const uint8_t* rgba, int width, int height, int flags,
                            uint8_t* picture_out, uint8_t* palette_out, uint8_t* preview_rgb_out);

#ifdef __cplusplus
}
#endif

#endif
