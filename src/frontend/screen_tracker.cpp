#include "frontend/screen_tracker.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>

#include "frontend/monitor_picture.h"

namespace frontend {
namespace {

constexpr int kBytesPerRow = pc::GraphicsPicture::kWidth;
constexpr int kCellLines = 16;

// A picture `height` rows tall shows the 640 x 480 picture's nearest rows, and
// each of those its nearest scan line.
int scanLineOf(int y, int height) { return y * kHeight / height * kScanLines / kHeight; }

// The rows of a picture `height` rows tall that show scan lines first..last - 1.
Rows rowsShowing(int firstLine, int lastLine, int height) {
  auto firstRowFrom = [height](int line) {
    int pictureRow = (line * kHeight + kScanLines - 1) / kScanLines;
    return (pictureRow * height + kHeight - 1) / kHeight;
  };
  return {firstRowFrom(firstLine), firstRowFrom(lastLine)};
}

// The text screen below 640 x 480, one row: each pixel the mean of the 640 x
// 480 picture's pixels it covers, by their share of its area, as a monitor's spot
// would show them, so that no stroke of a glyph is lost. The pixel x spans
// [x * 640, (x + 1) * 640) and the picture's column i [i * width, (i + 1) *
// width) in units of 1 / width of the 640's columns; rows the same with 480 and
// `height`. The ink's share is counted in those units, out of 640 * 480.
void composeTextByArea(uint32_t* row, int y, int width, int height,
                       const std::function<uint8_t(int scanLine, int cell)>& cellBits, uint32_t ink,
                       uint32_t paper) {
  constexpr int64_t kWhole = int64_t{kWidth} * kHeight;
  std::vector<int64_t> inked(static_cast<size_t>(width), 0);
  const int64_t top = int64_t{y} * kHeight, bottom = top + kHeight;
  for (int64_t j = top / height; j * height < bottom; ++j) {
    const int64_t rowShare = std::min(bottom, (j + 1) * height) - std::max(top, j * height);
    const int scanLine = static_cast<int>(j) * kScanLines / kHeight;
    uint8_t cells[pc::TextPicture::kColumns];
    for (int column = 0; column < pc::TextPicture::kColumns; ++column)
      cells[column] = cellBits(scanLine, column);
    for (int x = 0; x < width; ++x) {
      const int64_t left = int64_t{x} * kWidth, right = left + kWidth;
      int64_t share = 0;
      for (int64_t i = left / width; i * width < right; ++i)
        if ((cells[i >> 3] << (i & 7)) & 0x80)
          share += std::min(right, (i + 1) * width) - std::max(left, i * width);
      inked[static_cast<size_t>(x)] += share * rowShare;
    }
  }
  for (int x = 0; x < width; ++x) {
    const int64_t share = inked[static_cast<size_t>(x)];
    uint32_t pixel = 0;
    for (int shift : {16, 8, 0}) {
      const int64_t level = ((ink >> shift & 0xFF) * share +
                             (paper >> shift & 0xFF) * (kWhole - share) + kWhole / 2) /
                            kWhole;
      pixel |= static_cast<uint32_t>(level) << shift;
    }
    row[x] = pixel;
  }
}

// 0xRRGGBB as the bytes R, G, B, 255 in memory.
uint32_t toRgbaBytes(uint32_t rgb) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb), 0xFF};
  uint32_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// A row of display memory at `kRun` pixels a byte (the window at 1 and 2 times
// 640 x 480): the runs' length known, each is one wide store.
template <int kRun>
void fillByteRuns(uint32_t* row, const uint8_t* line, const uint32_t* colours) {
  for (int b = 0; b < kBytesPerRow; ++b) {
    const uint32_t colour = colours[line[b]];
    for (int i = 0; i < kRun; ++i) row[b * kRun + i] = colour;
  }
}

}  // namespace

ScreenTracker::ScreenTracker() {
  for (Output& output : outputs_) output.memory.reserve(kScanLines * kBytesPerRow);
}

void ScreenTracker::read(Output& output, bool cursorShown) const {
  const Output& before = outputs_[seen_];
  // The count first: a setting changed while this look reads them shows up in
  // the next look's count.
  output.settings = pc::adapterSettingsChanges();
  output.mode = pc::videoMode();
  if (output.settings != before.settings || output.mode != before.mode || height_ == 0) {
    for (int i = 0; i < 256; ++i) output.colours[i] = rgbOf(pc::colourRegister(i));
    output.scanLinesPerRow = pc::scanLinesPerRow(pc::crtcRegister(pc::kMaximumScanLine));
  } else {
    output.colours = before.colours;
    output.scanLinesPerRow = before.scanLinesPerRow;
  }
  output.cursorShown = cursorShown;
  if (output.mode == pc::kMode13h) {
    output.rowsShown = (kScanLines + output.scanLinesPerRow - 1) / output.scanLinesPerRow;
    output.memory.resize(static_cast<size_t>(output.rowsShown) * kBytesPerRow);
    for (int row = 0; row < output.rowsShown; ++row)
      pc::copyVideoMemory(static_cast<uint16_t>(row * kBytesPerRow),
                          &output.memory[static_cast<size_t>(row) * kBytesPerRow], kBytesPerRow);
  } else {
    output.rowsShown = 0;
    output.text = pc::textPicture();
  }
}

int ScreenTracker::sourceOf(const Output& output, int scanLine) const {
  return output.mode == pc::kMode13h ? scanLine / output.scanLinesPerRow : scanLine;
}

Changes ScreenTracker::look(int height, bool cursorShown) {
  const Output& before = outputs_[seen_];
  Output& now = outputs_[1 - seen_];
  read(now, cursorShown);
  bool lines[kScanLines] = {};
  auto changed = [&](int first, int last) { std::fill(lines + first, lines + last, true); };
  bool graphics = now.mode == pc::kMode13h;
  if (height != height_ || now.mode != before.mode || now.settings != before.settings ||
      now.scanLinesPerRow != before.scanLinesPerRow) {
    changed(0, kScanLines);
  } else if (graphics) {
    for (int row = 0; row < now.rowsShown; ++row) {
      size_t at = static_cast<size_t>(row) * kBytesPerRow;
      if (std::memcmp(&now.memory[at], &before.memory[at], kBytesPerRow) != 0)
        changed(row * now.scanLinesPerRow, std::min(kScanLines, (row + 1) * now.scanLinesPerRow));
    }
  } else {
    for (int row = 0; row < pc::TextPicture::kRows; ++row)
      if (now.text.characters[row] != before.text.characters[row])
        changed(row * kCellLines, (row + 1) * kCellLines);
    if (now.cursorShown != before.cursorShown || now.text.cursorRow != before.text.cursorRow ||
        now.text.cursorColumn != before.text.cursorColumn) {
      for (const Output* output : {&before, static_cast<const Output*>(&now)})
        if (output->text.cursorRow >= 0 && output->text.cursorRow < pc::TextPicture::kRows)
          changed(output->text.cursorRow * kCellLines, (output->text.cursorRow + 1) * kCellLines);
    }
  }
  seen_ = 1 - seen_;
  height_ = height;
  // Runs of changed scan lines; a drawing that went on from the bottom of one
  // frame to the top of the next makes two. Past the most runs kept, the last
  // one takes in the rest.
  Changes changes;
  for (int line = 0; line < kScanLines;) {
    if (!lines[line]) {
      ++line;
      continue;
    }
    int end = line;
    while (end < kScanLines && lines[end]) ++end;
    Rows rows = rowsShowing(line, end, height);
    // Below 640 x 480 a row of the text screen is the mean of the scan lines it
    // covers, which reach into the rows beside those that show them.
    if (!graphics && height < kHeight)
      rows = {std::max(0, rows.first - 1), std::min(height, rows.last + 1)};
    if (!rows.empty()) {
      if (changes.count == Changes::kMost)
        changes.rows[changes.count - 1].last = rows.last;
      else
        changes.rows[changes.count++] = rows;
    }
    line = end;
  }
  return changes;
}

ScreenTracker::Found ScreenTracker::found() const {
  const Output& output = outputs_[seen_];
  return {output.mode == pc::kMode13h, output.scanLinesPerRow, output.rowsShown,
          output.colours.data(),       output.memory.data(),   &output.text,
          output.cursorShown};
}

void ScreenTracker::compose(Rows rows, uint32_t* pixels, int width, int height, int pitch,
                            Pixels layout) const {
  const Output& output = outputs_[seen_];
  std::array<uint32_t, 256> colours = output.colours;
  if (layout == Pixels::RgbaBytes)
    for (uint32_t& colour : colours) colour = toRgbaBytes(colour);
  if (static_cast<int>(columns_.size()) != width) {
    columns_.resize(static_cast<size_t>(width));
    row_.resize(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) columns_[x] = static_cast<uint16_t>(x * kWidth / width);
    // Each byte of a row of display memory is two columns of the 640: the
    // output columns that show byte b are byteStarts_[b] to byteStarts_[b + 1].
    byteStarts_.assign(kBytesPerRow + 1, static_cast<uint16_t>(width));
    for (int x = width - 1; x >= 0; --x) byteStarts_[columns_[x] >> 1] = static_cast<uint16_t>(x);
    for (int b = kBytesPerRow - 1; b >= 0; --b)
      byteStarts_[b] = std::min(byteStarts_[b], byteStarts_[b + 1]);
  }
  const bool graphics = output.mode == pc::kMode13h;
  uint32_t* row = row_.data();
  int composedSource = -1;
  for (int y = std::max(rows.first, 0); y < std::min(rows.last, height); ++y) {
    int scanLine = scanLineOf(y, height);
    int source = sourceOf(output, scanLine);
    // Rows that show the same scan line, or the same row of display memory, are
    // the same pixels: composed once.
    if (source != composedSource) {
      composedSource = source;
      if (graphics) {
        const uint8_t* line = &output.memory[static_cast<size_t>(source) * kBytesPerRow];
        // A colour looked up once a byte, as many pixels as show it.
        if (width == 4 * kBytesPerRow)
          fillByteRuns<4>(row, line, colours.data());
        else if (width == 2 * kBytesPerRow)
          fillByteRuns<2>(row, line, colours.data());
        else
          for (int b = 0; b < kBytesPerRow; ++b)
            std::fill(row + byteStarts_[b], row + byteStarts_[b + 1], colours[line[b]]);
      } else if (height < kHeight || width < kWidth) {
        composeTextByArea(
            row, y, width, height,
            [&output](int line, int column) {
              return cellBits(output.text, line / kCellLines, column, line % kCellLines,
                              output.cursorShown);
            },
            output.colours[7], output.colours[0]);
        if (layout == Pixels::RgbaBytes)
          for (int x = 0; x < width; ++x) row[x] = toRgbaBytes(row[x]);
        // Each row its own mean: composed afresh for the next.
        composedSource = -1;
      } else {
        int textRow = scanLine / kCellLines, glyphLine = scanLine % kCellLines;
        uint8_t cells[pc::TextPicture::kColumns];
        for (int column = 0; column < pc::TextPicture::kColumns; ++column)
          cells[column] = cellBits(output.text, textRow, column, glyphLine, output.cursorShown);
        const uint32_t ink = colours[7], paper = colours[0];
        for (int x = 0; x < width; ++x) {
          int at = columns_[x];
          row[x] = (cells[at >> 3] << (at & 7)) & 0x80 ? ink : paper;
        }
      }
    }
    std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * pitch, row,
                static_cast<size_t>(width) * sizeof(uint32_t));
  }
}

}  // namespace frontend
