/*
 * Defines the picture buffer, which static storage starts at zero.
 */
#include "assets/texture_buffer.h"

uint8_t TextureBuffer[kTextureBufferSize];
