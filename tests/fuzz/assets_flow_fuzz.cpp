// The picture and palette loaders through the whole program. Each input makes a
// picture file and a palette file (either may be missing); the program runs with
// Space after the intro and Esc after a few frames, and what it leaves is checked
// against what the two files say: status and console text, every texture buffer
// entry, the preview, the 256 colour registers, and text mode and the BIOS keyboard
// handler back at the end.
//
// Input: byte 0 bit 0 a picture file, bit 1 a palette file, bits 2-3 frames - 1;
// bytes 1-3 the picture file's size modulo 70,001 (little-endian); bytes 4-5 the
// palette file's size modulo 1,025; byte 6 the share (of 255) of the rest that
// patterns the picture. The rest: the picture's bytes, then the palette's, each
// repeated to fill its file (zeros when there are none).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/texture_buffer.h"
#include "machine/pc.h"
#include "machine/probes.h"
#include "targets/pc/vistador_program.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/program_texts.h"
#include "watcher/phase_watcher.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Input {
  bool picturePresent = false, palettePresent = false;
  uint32_t frames = 1;
  Bytes picture, palette;
};

Bytes repeated(const uint8_t* pattern, size_t length, size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; length > 0 && i < size; ++i) bytes[i] = pattern[i % length];
  return bytes;
}

Input decode(const uint8_t* data, size_t size) {
  uint8_t head[7] = {};
  std::copy(data, data + std::min<size_t>(size, 7), head);
  const uint8_t* rest = data + std::min<size_t>(size, 7);
  size_t restLength = size > 7 ? size - 7 : 0;
  Input input;
  input.picturePresent = head[0] & 1;
  input.palettePresent = head[0] & 2;
  input.frames = 1 + (head[0] >> 2 & 3);
  uint32_t pictureSize = (head[1] | head[2] << 8 | head[3] << 16) % 70001;
  uint32_t paletteSize = (head[4] | head[5] << 8) % 1025;
  size_t split = restLength * head[6] / 255;
  input.picture = repeated(rest, split, pictureSize);
  input.palette = repeated(rest + split, restLength - split, paletteSize);
  return input;
}

// What the program must do with these files.
struct Expected {
  int status = 0;
  std::string output;
  std::vector<std::string> screen;  // the text screen's top rows at the end
  bool zoom = false;
  uint32_t loaded = 0;          // pixel bytes in the texture buffer
  uint32_t paletteEntries = 0;  // entries that reach their colour register
};

Expected expect(const Input& input, const std::string& base) {
  Expected e;
  if (!input.picturePresent) {
    e.screen = {"Error:", "Image file:" + base + ".vga", "File Not Found!"};
    e.output = test::crlf(e.screen);
    return e;
  }
  if (!input.palettePresent) {
    e.screen = {"Error:", "Palette file:" + base + ".pal", "File Not Found!"};
    e.output = test::crlf(e.screen);
    return e;
  }
  std::string intro = test::crlf(test::introLines(base));
  size_t pictureSize = input.picture.size();
  if (pictureSize < 4) {  // the count wraps, and the first read runs past the end
    e.status = 100;
    e.screen = {"Runtime error 100 at 0002:0050."};
  } else {
    e.loaded = static_cast<uint32_t>(std::min<size_t>(pictureSize - 4, 16901));
    e.paletteEntries = static_cast<uint32_t>(std::min<size_t>(input.palette.size() / 3, 256));
    if (input.palette.size() < 768) {
      e.status = 100;
      e.screen = {"Runtime error 100 at 0003:0050."};
    } else {
      e.zoom = true;
      e.screen = {"Vistador v1.0:Program terminated", ""};
    }
  }
  e.output = intro + test::crlf({e.screen[0]});
  return e;
}

uint8_t entryShould(const Input& input, const Expected& e, uint32_t entry) {
  return entry >= 1 && entry <= e.loaded ? static_cast<uint8_t>(input.picture[entry + 3] + 1) : 0;
}

pc::Colour colourShould(const Input& input, uint32_t v) {
  return pc::Colour{static_cast<uint8_t>(input.palette[v * 3] & 0x3F),
                    static_cast<uint8_t>(input.palette[v * 3 + 1] & 0x3F),
                    static_cast<uint8_t>(input.palette[v * 3 + 2] & 0x3F)};
}

std::string text(uint32_t number) { return std::to_string(number); }

void checkPreview(const Input& input, const Expected& e) {
  for (uint32_t y = 1; y <= 128; ++y)
    for (uint32_t x = 1; x <= 128; ++x)
      FUZZ_CHECK(pc::probes::videoByte(static_cast<uint16_t>(y * 320 + x)) ==
                     entryShould(input, e, y * 128 + x),
                 "preview pixel " + text(x) + "," + text(y));
}

void checkRegisters(const Input& input) {
  for (uint32_t v = 0; v < 256; ++v)
    FUZZ_CHECK(pc::colourRegister(static_cast<uint8_t>(v + 1)) == colourShould(input, v),
               "palette entry " + text(v));
}

void run(const Input& input) {
  static fuzz::Output output;
  const std::string base = fuzz::scratchFolder() + "/p";
  const std::string picture = base + ".vga", palette = base + ".pal";
  ::unlink(picture.c_str());
  ::unlink(palette.c_str());
  if (input.picturePresent)
    FUZZ_CHECK(fuzz::writeFile(picture, input.picture.data(), input.picture.size()), picture);
  if (input.palettePresent)
    FUZZ_CHECK(fuzz::writeFile(palette, input.palette.data(), input.palette.size()), palette);
  const Expected e = expect(input, base);

  output.clear();
  pc::powerOn();
  pc::setStandardOutput(output.descriptor());
  bool spaceDown = false, zoomStarted = false;
  uint32_t frames = 0, entriesSet = 0, levelWrites = 0;
  uint8_t paletteIndex = 0;
  pc::Subscription paletteWrites = pc::onPortWrite([&](uint16_t port, uint8_t value) {
    if (port == 0x3C7) paletteIndex = value;
    // Each entry's register holds its three levels as soon as its blue is in.
    if (port == 0x3C9 && ++levelWrites % 3 == 0) {
      FUZZ_CHECK(paletteIndex == entriesSet, "palette entries out of order");
      FUZZ_CHECK(entriesSet < e.paletteEntries, "an entry the file does not hold");
      FUZZ_CHECK(pc::colourRegister(static_cast<uint8_t>(paletteIndex + 1)) ==
                     colourShould(input, paletteIndex),
                 "palette entry " + text(paletteIndex));
      ++entriesSet;
    }
  });
  watch::PhaseWatcher watcher;
  watch::Phases phases;
  phases.introWritten = [&] { spaceDown = pc::deliverKeyboardByte(0x39); };
  phases.modeSet = [&](uint8_t mode) {
    if (mode == pc::kMode13h && spaceDown) pc::deliverKeyboardByte(0xB9);
  };
  phases.zoomStarted = [&] {
    zoomStarted = true;
    checkPreview(input, e);
  };
  phases.frameEnded = [&](uint32_t frame) {
    frames = frame;
    if (frames == 1) {
      // Frame 1's worked pixels: entries 2,321, 2,575 and 0.
      FUZZ_CHECK(pc::probes::videoByte(0) == entryShould(input, e, 2321), "frame 1 pixel 0,0");
      FUZZ_CHECK(pc::probes::videoByte(319) == entryShould(input, e, 2575), "frame 1 pixel 319,0");
      FUZZ_CHECK(pc::probes::videoByte(45 * 320 + 73) == 0, "frame 1 pixel 73,45");
    }
    if (frames == input.frames) {
      checkRegisters(input);
      pc::deliverKeyboardByte(0x01);
    }
  };
  watcher.attach(std::move(phases));
  int status = pc::runProgram(pc_target::kVistador, {base});
  watcher.detach();
  paletteWrites.drop();

  const std::string shown = output.text();
  FUZZ_CHECK(status == e.status, "status " + text(status) + ", should be " + text(e.status));
  FUZZ_CHECK(shown == e.output, "output:\n" + shown + "\nshould be:\n" + e.output);
  FUZZ_CHECK(zoomStarted == e.zoom, "zoom started");
  FUZZ_CHECK(frames == (e.zoom ? input.frames : 0), "frames drawn " + text(frames));
  FUZZ_CHECK(entriesSet == e.paletteEntries, "entries set " + text(entriesSet));
  for (uint32_t entry = 0; entry < kTextureBufferSize; ++entry)
    FUZZ_CHECK(TextureBuffer[entry] == entryShould(input, e, entry), "entry " + text(entry));
  FUZZ_CHECK(pc::videoMode() == pc::kTextMode, "not in text mode");
  pc::TextPicture screen = pc::textPicture();
  for (size_t row = 0; row < e.screen.size(); ++row)
    FUZZ_CHECK(screen.row(static_cast<int>(row)) == e.screen[row], "screen row " + text(row));
  FUZZ_CHECK(pc::interruptVector(9) == pc::kBiosKeyboardHandler, "keyboard handler not back");
  FUZZ_CHECK(pc::probes::interruptsEnabled(), "interrupts left off");
  FUZZ_CHECK(pc::probes::biosKeyboardBytes().empty(), "a key reached the BIOS");
  FUZZ_CHECK(pc::probes::endOfInterruptsReceived() == pc::probes::keyboardInterruptsTaken(),
             "end of interrupt");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run(decode(data, size));
  return 0;
}
