// The simulated PC: the machine that the host build of the program runs on.
//
// It models what the program touches and nothing more: a VGA adapter (display
// memory, colour registers, CRT controller, BIOS mode set, the text screen), the
// keyboard controller's data port, the interrupt controller's end-of-interrupt
// port, the interrupt vector table and the interrupt-enable flag, DOS files on the
// host file system and standard output. Shells and tools drive it through this
// header, tests also through machine/probes.h; the program itself only sees the
// platform operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dac_level.h"
#include "machine/subscription.h"

namespace pc {

// ---- Power and running -------------------------------------------------------

// A program the PC runs, as its shell hands it over: the machine knows nothing of
// it but these.
struct Program {
  // Runs the program; it ends through DOS's exit (function 4Ch), never by returning.
  void (*entry)();
  // Puts every program-wide variable back to zero, as a fresh load of the program
  // finds it.
  void (*reset)();
  // Ends the program at once as its user's quit, through DOS's exit: what the
  // machine calls when its shell asks it to quit (requestQuit).
  void (*quit)();
};

// One of the program's own interrupt handlers.
using InterruptHandler = void (*)();

// A fresh machine: text mode 2, display memory cleared, the BIOS keyboard handler
// on interrupt 9, interrupts enabled, standard output on descriptor 1, the clock
// unpaced. Subscriptions to its events stay: they belong to their holders.
void powerOn();

// Runs the program once with these arguments (its command line without the
// program's name) on the calling thread and returns its exit status. The
// program's variables start at zero on every run.
int runProgram(const Program& program, const std::vector<std::string>& arguments);

// Where the program's standard output goes (default 1).
void setStandardOutput(int descriptor);

// Runs the processor at the speed of a PC of the program's time: display memory
// takes this many bytes a second (an ISA-bus VGA, about 1.25 MB/s: 35 frames a
// second in the zoom). 0, the power-on setting, runs it as fast as the host can.
void setProcessorSpeed(double videoWritesPerSecond);
inline constexpr double kIsaVgaWritesPerSecond = 1'250'000;

// Asks the running program to end as if its user had quit (its Program::quit:
// for Vistador, keyboard hook removed, text mode, the closing line, status 0).
// Safe from any thread; the program ends at its next poll of the keyboard or
// check-in of its clock.
void requestQuit();

// For a shell that runs the program and its own work on one thread (the page,
// whose calls come while the program waits): while one lives, the code that runs
// is the shell's and not the program's, so its polls of shared memory and its
// waits are not taken for the processor's.
class ShellWork {
 public:
  ShellWork();
  ~ShellWork();
  ShellWork(const ShellWork&) = delete;
  ShellWork& operator=(const ShellWork&) = delete;

 private:
  bool wasProgram_;
};

// ---- Events ------------------------------------------------------------------

// A client subscribes a call to an event and holds the Subscription it gets
// (machine/subscription.h): the call is made at each event, on the thread and
// inside the call that caused it (the program's, or a key's delivery), after the
// calls of those who subscribed before; once the subscription is dropped it is
// never made again. Any number of clients may watch one event. Subscriptions are
// made and dropped outside the events' calls, and not while the program runs on
// another thread: before its run or after it.

// After each write to standard output.
Subscription onConsoleWrite(std::function<void(std::string_view bytes)> call);
// After each BIOS mode set.
Subscription onVideoMode(std::function<void(uint8_t mode)> call);
// After each OUT, once the device that decodes the port has it.
Subscription onPortWrite(std::function<void(uint16_t port, uint8_t value)> call);
// After an interrupt vector changed.
Subscription onVectorSet(std::function<void(uint8_t number)> call);
// After each write to display memory at `offset` (a run of writes, as the zoom's
// rows make, is seen once, at its end).
Subscription onVideoWrite(uint16_t offset, std::function<void()> call);
// The processor's clock: at each check-in (every 4096 display memory writes,
// kWorkPerCheckIn) and after each halt (kHaltTime at most, waiting for an
// interrupt), so that a host can measure the PC's time.
Subscription onClockCheckIn(std::function<void(bool halted)> call);

// What one clock check-in stands for: display memory writes, or the longest halt
// in seconds (a halt that no interrupt ends lasts this long).
inline constexpr uint64_t kWorkPerCheckIn = 4096;
inline constexpr double kHaltTime = 0.250;

// ---- Keyboard and interrupts -------------------------------------------------

// The keyboard sends one byte: it is latched in port 60h and interrupt 9 is taken
// as soon as interrupts are enabled. Safe from any thread; interrupts never
// overlap. False when the byte is lost: the interrupt controller still waits for
// the end of the previous keyboard interrupt, or vector 9 points at no handler.
bool deliverKeyboardByte(uint8_t byte);

struct FarAddress {
  uint16_t segment;
  uint16_t offset;
  bool operator==(const FarAddress&) const = default;
};
FarAddress interruptVector(uint8_t number);
// Where the BIOS keyboard handler lives, the power-on vector 9.
inline constexpr FarAddress kBiosKeyboardHandler{0xF000, 0xE987};

// ---- The adapter -------------------------------------------------------------

// The video modes of the BIOS mode set that the adapter knows: the 80 x 25 text
// screen, and the 320 x 200 screen of 256 colours.
inline constexpr uint8_t kTextMode = 0x02;
inline constexpr uint8_t kMode13h = 0x13;

// The CRT controller's ports, and its maximum scan line register.
inline constexpr uint16_t kCrtcIndexPort = 0x3D4;
inline constexpr uint16_t kCrtcDataPort = 0x3D5;
inline constexpr uint8_t kMaximumScanLine = 0x09;

// The scan lines each row of display memory is shown on in mode 13h, as the
// maximum scan line register says: bits 0-4 scan lines per row less one, bit 7
// every scan line doubled.
constexpr int scanLinesPerRow(uint8_t maximumScanLine) {
  return ((maximumScanLine & 0x1F) + 1) * ((maximumScanLine & 0x80) ? 2 : 1);
}

struct Colour {
  uint8_t red, green, blue;  // DAC levels, 0..63
  bool operator==(const Colour&) const = default;
};

uint8_t videoMode();
uint8_t crtcRegister(uint8_t index);
Colour colourRegister(uint8_t index);
// Display memory from `offset` on, wrapping at 64 KiB.
void copyVideoMemory(uint16_t offset, uint8_t* bytes, uint32_t count);
// Counts what changes the adapter's output besides display memory: mode sets,
// colour register and CRT controller writes. A monitor that finds the same count
// and the same display memory as at its last look has nothing new to show.
uint32_t adapterSettingsChanges();

// What the monitor shows in mode 13h: 320 x 400 scan lines of colour-register
// numbers, each row of display memory repeated as the CRT controller's maximum
// scan line register says, and the 256 colours.
struct GraphicsPicture {
  static constexpr int kWidth = 320;
  static constexpr int kScanLines = 400;
  int rowsShown;  // rows of display memory on screen
  int scanLinesPerRow;
  std::vector<uint8_t> pixels;  // kWidth * kScanLines
  std::array<Colour, 256> colours;
};
// eightBitLevel(level): a 6-bit DAC level as the monitor gets it (dac_level.h).

GraphicsPicture graphicsPicture();

// What the monitor shows in text mode: 25 rows of 80 characters (code page 437
// bytes), light grey on black.
struct TextPicture {
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  std::array<std::array<uint8_t, kColumns>, kRows> characters;
  int cursorColumn;
  int cursorRow;
  std::string row(int index) const;  // without trailing spaces
};
TextPicture textPicture();

}  // namespace pc
