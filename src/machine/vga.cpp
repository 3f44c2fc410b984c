// The VGA adapter: display memory, the colour registers (DAC), the CRT controller
// and the BIOS mode set, as far as the program uses them.
#include "machine/bus.h"
#include "machine/machine.h"
#include "machine/machine_shell.h"
#include "machine/pc.h"
#include "machine/processor_side.h"

namespace pc {
namespace {

constexpr int kCrtcRegisters = 25;

// CRT controller registers 0..24 as the BIOS programs them.
constexpr uint8_t kTextCrtc[kCrtcRegisters] = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                               0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                               0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr uint8_t kMode13hCrtc[kCrtcRegisters] = {
    0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x0E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};

struct Adapter {
  uint8_t mode;
  Colour colours[256];
  // The DAC's address: 3C8h sets the write index, 3C7h the read index and leaves
  // the write index one past it; each third data byte moves an index on.
  uint8_t writeIndex;
  uint8_t writeComponent;
  uint8_t readIndex;
  uint8_t readComponent;
  uint8_t crtcIndex;
  uint8_t crtc[kCrtcRegisters];
  // Mode sets, colour register and CRT controller writes so far.
  uint32_t settingsChanges;
};

// Guards all of adapter but not bus::videoBytes. setModeLocked, component and the two colour
// loaders take no lock themselves and rely on the caller where adapter is shared.
shell::Lock adapterMutex;
Adapter adapter;

uint8_t& component(Colour& colour, uint8_t which) {
  return which == 0 ? colour.red : which == 1 ? colour.green : colour.blue;
}

// The 64 colours of the text modes, rgbRGB: a primary bit adds 42, a secondary 21.
void loadTextColours() {
  // The text colours fill only entries 0 to 63; without this the rest would keep the colours of an
  // earlier mode.
  for (int i = 0; i < 256; ++i) adapter.colours[i] = Colour{0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    // Example: i = 20 has bits 4 and 2 set. Bit 2 is red's primary (42), bit 4 green's secondary
    // (21), and blue has neither, so the colour is 42, 21, 0.
    auto level = [i](int primary, int secondary) {
      return static_cast<uint8_t>(((i >> primary) & 1) * 42 + ((i >> secondary) & 1) * 21);
    };
    adapter.colours[i] = Colour{level(2, 5), level(1, 4), level(0, 3)};
  }
}

// The BIOS's 256 colours of mode 13h: 16 CGA colours, 16 greys, nine wheels of 24
// hues (three intensities, three saturations each), and 8 black.
void loadMode13hColours() {
  constexpr uint8_t cga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                  {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                  {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  constexpr uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  // Five levels from low to high per wheel: the high intensity wheels first.
  constexpr uint8_t wheels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // Runs on through all the tables: 16 + 16 + 9 * 24 = 248 entries, which leaves 248 to 255 for
  // black.
  int index = 0;
  for (const auto& c : cga) adapter.colours[index++] = Colour{c[0], c[1], c[2]};
  for (uint8_t g : greys) adapter.colours[index++] = Colour{g, g, g};
  for (const auto& levels : wheels) {
    // Around the wheel from blue: red rises, blue falls, green rises, red falls,
    // blue rises, green falls; each leg four steps.
    int rgb[3] = {0, 0, 4};
    const int legs[6][2] = {{0, +1}, {2, -1}, {1, +1}, {0, -1}, {2, +1}, {1, -1}};
    for (const auto& leg : legs) {
      for (int step = 0; step < 4; ++step) {
        // The colour is stored before the step is taken, so the end of one leg is stored by the
        // start of the next. The first wheel begins 0,0,63 then 16,0,63, and its fifth entry is
        // 63,0,63. After 24 steps rgb is back at 0,0,4, so no hue is stored twice.
        adapter.colours[index++] = Colour{levels[rgb[0]], levels[rgb[1]], levels[rgb[2]]};
        rgb[leg[0]] += leg[1];
      }
    }
  }
  while (index < 256) adapter.colours[index++] = Colour{0, 0, 0};
}

// The caller holds adapterMutex. Only mode 13h clears display memory; any other number gets the
// text registers and colours and leaves display memory as it was.
void setModeLocked(uint8_t mode) {
  ++adapter.settingsChanges;
  adapter.mode = mode;
  adapter.writeIndex = 0;
  adapter.writeComponent = 0;
  adapter.readIndex = 0;
  adapter.readComponent = 0;
  adapter.crtcIndex = 0;
  if (mode == kMode13h) {
    for (auto& byte : bus::videoBytes) byte.store(0, std::memory_order_relaxed);
    for (int i = 0; i < kCrtcRegisters; ++i) adapter.crtc[i] = kMode13hCrtc[i];
    loadMode13hColours();
  } else {
    for (int i = 0; i < kCrtcRegisters; ++i) adapter.crtc[i] = kTextCrtc[i];
    loadTextColours();
  }
}

}  // namespace

uint8_t videoMode() {
  shell::Hold lock(adapterMutex);
  return adapter.mode;
}

uint8_t crtcRegister(uint8_t index) {
  shell::Hold lock(adapterMutex);
  // A register past 24 gives 0 here, while the program's own read through the data port gives FFh.
  return index < kCrtcRegisters ? adapter.crtc[index] : 0;
}

Colour colourRegister(uint8_t index) {
  shell::Hold lock(adapterMutex);
  return adapter.colours[index];
}

uint32_t adapterSettingsChanges() {
  shell::Hold lock(adapterMutex);
  return adapter.settingsChanges;
}

// Addresses wrap at 64K: offset 65535 with count 2 copies byte 65535, then byte 0.
void copyVideoMemory(uint16_t offset, uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    bytes[i] = bus::videoBytes[(offset + i) & 0xFFFF].load(std::memory_order_relaxed);
}

GraphicsPicture graphicsPicture() {
  GraphicsPicture picture;
  uint8_t maximumScanLine;
  {
    // Colours and row height are taken together under the lock; the pixels are read after it is
    // released, so they may be newer than the colours.
    shell::Hold lock(adapterMutex);
    for (int i = 0; i < 256; ++i) picture.colours[i] = adapter.colours[i];
    maximumScanLine = adapter.crtc[kMaximumScanLine];
  }
  picture.scanLinesPerRow = scanLinesPerRow(maximumScanLine);
  picture.rowsShown =
      (GraphicsPicture::kScanLines + picture.scanLinesPerRow - 1) / picture.scanLinesPerRow;
  picture.pixels.resize(GraphicsPicture::kWidth * GraphicsPicture::kScanLines);
  for (int line = 0; line < GraphicsPicture::kScanLines; ++line) {
    int rowStart = line / picture.scanLinesPerRow * GraphicsPicture::kWidth;
    for (int x = 0; x < GraphicsPicture::kWidth; ++x) {
      picture.pixels[line * GraphicsPicture::kWidth + x] =
          bus::videoBytes[(rowStart + x) & 0xFFFF].load(std::memory_order_relaxed);
    }
  }
  return picture;
}

namespace internal {

void resetAdapter() {
  for (auto& byte : bus::videoBytes) byte.store(0, std::memory_order_relaxed);
  shell::Hold lock(adapterMutex);
  setModeLocked(kTextMode);
}

void setAdapterMode(uint8_t mode) {
  {
    shell::Hold lock(adapterMutex);
    setModeLocked(mode);
  }
  // Done after adapterMutex is released, so the adapter's lock and the text screen's are not held
  // together here.
  if (mode != kMode13h) clearTextScreen();
}

bool adapterPortWrite(uint16_t port, uint8_t value) {
  shell::Hold lock(adapterMutex);
  switch (port) {
    case 0x3C7:
      adapter.readIndex = value;
      adapter.readComponent = 0;
      // The cast wraps the index: a value of 255 leaves the write index at 0.
      adapter.writeIndex = static_cast<uint8_t>(value + 1);
      adapter.writeComponent = 0;
      return true;
    case 0x3C8:
      adapter.writeIndex = value;
      adapter.writeComponent = 0;
      return true;
    case 0x3C9:
      // The DAC keeps six bits of each level.
      component(adapter.colours[adapter.writeIndex], adapter.writeComponent) = value & 0x3F;
      ++adapter.settingsChanges;
      // After 5 is written to 3C8h, three data bytes set red, green and blue of colour 5 and the
      // fourth is the red of colour 6. Past 255 the index wraps to 0.
      if (++adapter.writeComponent == 3) {
        adapter.writeComponent = 0;
        ++adapter.writeIndex;
      }
      return true;
    case kCrtcIndexPort:
      adapter.crtcIndex = value;
      return true;
    case kCrtcDataPort:
      // Data for an index past 24 is dropped, which keeps the write inside crtc, yet it still
      // counts as a change.
      if (adapter.crtcIndex < kCrtcRegisters) adapter.crtc[adapter.crtcIndex] = value;
      ++adapter.settingsChanges;
      return true;
    default:
      return false;
  }
}

// Reading 3C9h has a side effect: it moves the read position on, apart from the write position.
// When the port is not decoded, value is left alone, so cpu::in returns its FFh.
bool adapterPortRead(uint16_t port, uint8_t& value) {
  shell::Hold lock(adapterMutex);
  switch (port) {
    case 0x3C8:
      value = adapter.writeIndex;
      return true;
    case 0x3C9:
      value = component(adapter.colours[adapter.readIndex], adapter.readComponent);
      if (++adapter.readComponent == 3) {
        adapter.readComponent = 0;
        ++adapter.readIndex;
      }
      return true;
    case kCrtcIndexPort:
      value = adapter.crtcIndex;
      return true;
    case kCrtcDataPort:
      value = adapter.crtcIndex < kCrtcRegisters ? adapter.crtc[adapter.crtcIndex] : 0xFF;
      return true;
    default:
      return false;
  }
}

}  // namespace internal

void bios::setVideoMode(uint8_t mode) {
  internal::setAdapterMode(mode);
  internal::events.videoMode.notify(mode);
}

}  // namespace pc
