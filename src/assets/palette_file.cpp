#include "assets/palette_file.h"

#include "app/io_check.h"
#include "assets/loop_counters.h"
#include "platform/dos.h"
#include "platform/ports.h"

namespace {
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacData = 0x3C9;
}  // namespace

void loadPalette(const ShortString& name) {
  FileHandle file = 0;
  checkIo(fileOpenRead(name.text, name.length, file), IoSite::PaletteOpen);
  for (loopI = 0; loopI <= 255; ++loopI) {
    uint8_t red = 0, green = 0, blue = 0;
    checkIo(fileRead(file, &red, 1), IoSite::PaletteRead);
    checkIo(fileRead(file, &green, 1), IoSite::PaletteRead);
    checkIo(fileRead(file, &blue, 1), IoSite::PaletteRead);
    // The read index, not the write index: the DAC then takes the levels into the
    // register after it, which is what pairs with the picture bytes stored plus one.
    outPort(kDacReadIndex, static_cast<uint8_t>(loopI));
    outPort(kDacData, red);
    outPort(kDacData, green);
    outPort(kDacData, blue);
  }
  checkIo(fileClose(file), IoSite::PaletteClose);
}
