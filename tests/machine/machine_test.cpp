// The simulated PC's adapter and text screen behave as the hardware does.
#include <gtest/gtest.h>

#include "machine/probes.h"
#include "platform/bios_video.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "platform/video_memory.h"
#include "tests/support/support.h"

namespace {

TEST(Adapter, DacIndexesAsTheHardwareDoes) {
  pc::powerOn();
  setVideoMode(0x13);
  // 3C7h sets the read index; the write index is one past it.
  outPort(0x3C7, 0x10);
  // The index moves on by itself after every third level, so six writes fill 11h and then 12h. A
  // level keeps its low six bits: FFh is stored as 3Fh.
  for (uint8_t level : {1, 2, 3, 4, 5, 0xFF}) outPort(0x3C9, level);
  EXPECT_EQ(pc::colourRegister(0x11), (pc::Colour{1, 2, 3}));
  EXPECT_EQ(pc::colourRegister(0x12), (pc::Colour{4, 5, 0x3F}));
  // 3C7h with FFh wraps to register 0; 3C8h sets the write index itself.
  outPort(0x3C7, 0xFF);
  for (uint8_t level : {7, 8, 9}) outPort(0x3C9, level);
  EXPECT_EQ(pc::colourRegister(0), (pc::Colour{7, 8, 9}));
  outPort(0x3C8, 0x40);
  // Only red is given, leaving the register a third written. If the next index write did not
  // restart the count, 10 and 11 would land in green and blue.
  outPort(0x3C9, 0x2A);
  outPort(0x3C8, 0x41);  // a new index starts a new register at red
  for (uint8_t level : {10, 11, 12}) outPort(0x3C9, level);
  EXPECT_EQ(pc::colourRegister(0x40).red, 0x2A);
  EXPECT_EQ(pc::colourRegister(0x41), (pc::Colour{10, 11, 12}));
  // Reading back through 3C9h after 3C7h gives the register named.
  outPort(0x3C7, 0x41);
  EXPECT_EQ(inPort(0x3C9), 10);
  EXPECT_EQ(inPort(0x3C9), 11);
  EXPECT_EQ(inPort(0x3C9), 12);
}

TEST(Adapter, ModeSetsResetWhatTheGraphicsPhaseChanged) {
  pc::powerOn();
  // Filled with a value other than 0, so that the zeros read below can only come from the mode
  // set.
  pc::probes::fillVideoMemory(9);
  setVideoMode(0x13);
  EXPECT_EQ(pc::probes::videoByte(0), 0);
  EXPECT_EQ(pc::probes::videoByte(65535), 0);
  // The low five bits are the scan lines of a row less one: 41h gives 2, and 400 lines / 2 = 200
  // rows.
  EXPECT_EQ(pc::crtcRegister(9), 0x41);
  EXPECT_EQ(pc::graphicsPicture().rowsShown, 200);
  EXPECT_EQ(pc::colourRegister(15), (pc::Colour{63, 63, 63}));
  EXPECT_EQ(pc::colourRegister(32), (pc::Colour{0, 0, 63}));
  EXPECT_EQ(pc::colourRegister(40), (pc::Colour{63, 0, 0}));
  EXPECT_EQ(pc::colourRegister(255), (pc::Colour{0, 0, 0}));

  // 3D4h picks the register that 3D5h then writes, so the order matters. The value 3 makes rows of
  // 4 scan lines, which leaves 400 / 4 = 100 rows on show.
  outPort(0x3D4, 9);
  outPort(0x3D5, 3);
  // Register 7 is changed here so that the text mode set at the end has something to restore.
  outPort(0x3C8, 7);
  for (uint8_t level : {1, 2, 3}) outPort(0x3C9, level);
  VideoMemory[320] = 0x21;    // row 1, column 0
  // 100 rows of 320 bytes end at 32000, so this is row 99, column 319.
  VideoMemory[31999] = 0x22;  // the last byte on show
  VideoMemory[32000] = 0x23;  // held, unseen
  pc::GraphicsPicture picture = pc::graphicsPicture();
  EXPECT_EQ(picture.rowsShown, 100);
  EXPECT_EQ(picture.scanLinesPerRow, 4);
  for (int line = 0; line < 400; ++line) {
    uint8_t expected = line >= 4 && line < 8 ? 0x21 : 0;
    ASSERT_EQ(picture.pixels[line * 320], expected) << line;
  }
  EXPECT_EQ(picture.pixels[399 * 320 + 319], 0x22);

  setVideoMode(0x02);
  EXPECT_EQ(pc::crtcRegister(9), 0x4F);
  // In the text palette bits 0 to 2 of the number add 42 to a colour and bits 3 to 5 add 21: 7 is
  // 000111b, 56 is 111000b.
  EXPECT_EQ(pc::colourRegister(7), (pc::Colour{42, 42, 42}));
  EXPECT_EQ(pc::colourRegister(56), (pc::Colour{21, 21, 21}));
}

TEST(TextScreen, ConsoleBytesAreShownAsOnAPc) {
  pc::powerOn();
  test::CapturedOutput output;
  pc::setStandardOutput(output.descriptor());
  std::string text;
  for (int line = 0; line < 30; ++line) text += "line " + std::to_string(line) + "\r\n";
  text += std::string(85, 'w') + "\r\n";  // wraps at 80 columns
  // The backspace only moves the cursor, so c replaces b; the tab goes on to column 8, where d
  // lands.
  text += "ab\bc\td\a\r\nXY\rZ";          // backspace, tab, bell, carriage return
  writeStandardOutput(text.data(), static_cast<uint16_t>(text.size()));
  EXPECT_EQ(output.text(), text);
  pc::TextPicture screen = pc::textPicture();
  // 30 numbered lines, two rows of w and two more make 34 rows; 34 - 25 = 9 have gone off the top.
  EXPECT_EQ(screen.row(0), "line 9");  // scrolled up
  EXPECT_EQ(screen.row(20), "line 29");
  EXPECT_EQ(screen.row(21), std::string(80, 'w'));
  EXPECT_EQ(screen.row(22), "wwwww");
  EXPECT_EQ(screen.row(23), "ac      d");
  EXPECT_EQ(screen.row(24), "ZY");
  EXPECT_EQ(screen.cursorColumn, 1);
  setVideoMode(0x02);
  EXPECT_EQ(pc::textPicture().row(0), "");
}

TEST(TextScreen, LineFeedCarriageReturnWrapAndScroll) {
  std::string numbered;  // rows "0" to "24", the cursor left on the bottom row
  // The line end comes before each number but the first, since one after "24" would already
  // scroll.
  for (int line = 0; line < 25; ++line) numbered += (line ? "\r\n" : "") + std::to_string(line);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::pair<int, std::string>> rows;
    int cursorColumn, cursorRow;
  };
  // The wrap comes with the 80th character itself, not with the 81st. A full line thus leaves the
  // cursor on the next row, and the line feed after it skips that row; on the bottom row the 80th
  // z scrolls at once.
  const Case cases[] = {
      {"a bare line feed keeps the column", "abc\ndef", {{0, "abc"}, {1, "   def"}}, 6, 1},
      {"a bare carriage return goes back to column 0", "abcdef\rXY", {{0, "XYcdef"}}, 2, 0},
      {"the 81st character wraps to the next row",
       std::string(80, 'a') + "b",
       {{0, std::string(80, 'a')}, {1, "b"}},
       1,
       1},
      {"a line of exactly 80 is followed by an empty row",
       std::string(80, 'a') + "\r\nc",
       {{0, std::string(80, 'a')}, {1, ""}, {2, "c"}},
       1,
       2},
      {"25 rows fill the screen without a scroll", numbered, {{0, "0"}, {24, "24"}}, 2, 24},
      {"a line feed on row 25 scrolls up one row",
       numbered + "\n",
       {{0, "1"}, {23, "24"}, {24, ""}},
       2,
       24},
      {"a bare line feed on row 25 keeps the column too",
       numbered + "\nx",
       {{0, "1"}, {23, "24"}, {24, "  x"}},
       3,
       24},
      {"a wrap on the last character of the screen scrolls",
       numbered + "\r" + std::string(80, 'z'),
       {{0, "1"}, {23, std::string(80, 'z')}, {24, ""}},
       0,
       24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::powerOn();
    test::CapturedOutput output;
    pc::setStandardOutput(output.descriptor());
    writeStandardOutput(c.bytes.data(), static_cast<uint16_t>(c.bytes.size()));
    pc::TextPicture screen = pc::textPicture();
    for (const auto& [row, text] : c.rows) EXPECT_EQ(screen.row(row), text) << "row " << row;
    EXPECT_EQ(screen.cursorColumn, c.cursorColumn);
    EXPECT_EQ(screen.cursorRow, c.cursorRow);
  }
}

}  // namespace
