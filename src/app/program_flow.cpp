/*
 * Takes the program from its argument to its exit. vistadorMain stores the base name,
 * assetsPresent checks both files, and runDemo waits for Space, loads the picture and draws until
 * Esc. The takeover flags follow each change to the machine, so a stop at any point undoes only
 * what is in force.
 */
#include "app/program_flow.h"

#include "app/console.h"
#include "app/file_exists.h"
#include "app/messages.h"
#include "assets/image_file.h"
#include "assets/palette_file.h"
#include "assets/preview.h"
#include "display/view_window.h"
#include "platform/bios_video.h"
#include "platform/dos.h"

ShortString baseName;
KeyboardHook keyboardHook;
MachineTakeover takeover;

namespace {

constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanSpace = 0x39;

// Each asset name is built afresh from the base name whenever it is needed.
ShortString assetName(const char* extension) {
  // The join is cut at 255 bytes: a base name of 253 leaves room for two bytes of the extension.
  ShortString name{};
  appendText(name, baseName);
  appendText(name, extension);
  return name;
}

bool assetsPresent() {
  if (!fileExists(assetName(kImageExtension))) {
    writeImageMissing(baseName);
    return false;
  }
  if (!fileExists(assetName(kPaletteExtension))) {
    writePaletteMissing(baseName);
    return false;
  }
  return true;
}

void runDemo() {
  keyboardHook.init();
  // Set before the intro is written, because a failed console line there must already find the
  // hook to remove.
  takeover.hookInstalled = true;
  writeIntro(baseName);
  while (!keyboardHook.isPressed(kScanSpace)) {
  }

  initViewSteps();
  setVideoMode(kGraphicsMode);
  takeover.graphicsMode = true;
  loadImage(assetName(kImageExtension));
  // Must follow the mode change, as the BIOS loads its default colours when it sets a mode.
  loadPalette(assetName(kPaletteExtension));
  drawPreview();
  startZoom();
  while (!keyboardHook.isPressed(kScanEsc)) {
    renderFrame();
    advanceView();
  }

  keyboardHook.done();
  takeover.hookInstalled = false;
  setVideoMode(kTextMode);
  takeover.graphicsMode = false;
  writeClosingLine();
}

}  // namespace

void vistadorMain() {
  setVideoMode(kTextMode);
  if (argumentCount() != 0) {
    char first[kShortStringCapacity];
    uint8_t length = argumentText(0, first);
    appendText(baseName, first, length);
    if (assetsPresent()) runDemo();
  }
  // The usage text is written on the way out, after a second look at the argument count.
  if (argumentCount() == 0) writeUsage();
  exitProgram(0);
}

void endProgramNow() {
  releaseMachineForStop();
  writeClosingLine();
  exitProgram(0);
}

// Each flag is cleared once its part is undone, so a second call does nothing.
void releaseMachineForStop() {
  if (takeover.hookInstalled) {
    keyboardHook.done();
    takeover.hookInstalled = false;
  }
  if (takeover.graphicsMode) {
    setVideoMode(kTextMode);
    takeover.graphicsMode = false;
  }
}
