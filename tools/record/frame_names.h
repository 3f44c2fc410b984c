// The names of the frames' PNG files, from what --out says: a prefix
// (PREFIX-N.png; NAME.png is the prefix NAME, and the name of a frame alone), a
// folder (FOLDER/frame-N.png) or a pattern holding the frame number as printf
// writes it (%d, %04d; %% for a '%').
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace record {

class FrameNames {
 public:
  FrameNames() = default;

  // The names `out` gives, the frame number zero-padded to the width of
  // `widestFrame`'s (a pattern's own width instead); `onlyFrame`, the frame of
  // a run that writes one picture, which a name ending in .png then is itself. Every '%'
  // is read as printf reads it: %% is a '%', and the one conversion the name
  // may hold is the frame's number (%d, %i or %u, with the 0 flag, a width up to
  // 10 and a length modifier); anything else is refused. False, with the problem
  // said, for a name the frames cannot take.
  bool read(const std::string& out, uint32_t widestFrame, std::optional<uint32_t> onlyFrame,
            std::string& problem);

  std::string path(uint32_t frame) const;
  // The folder of every frame's file.
  const std::string& folder() const { return folder_; }
  // "-": the one frame's picture goes to standard output.
  bool standardOutput() const { return standardOutput_; }
  // The frame whose file is called `leaf` in that folder, if any.
  std::optional<uint32_t> frameOf(const std::string& leaf) const;

 private:
  std::string leaf(uint32_t frame) const;

  // A frame's path: spelt_ (the folder as --out spells it), lead_, the number,
  // tail_.
  std::string folder_ = ".", spelt_, lead_, tail_;
  size_t width_ = 1;
  bool standardOutput_ = false;
  std::optional<uint32_t> single_;  // the one frame whose name is lead_ alone
};

}  // namespace record
