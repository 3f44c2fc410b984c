#include "assets/texture_buffer.h"

uint8_t TextureBuffer[kTextureBufferSize];
uint16_t loopI;
uint16_t loopJ;
