/*
 * Gives libavformat callbacks that write into, seek in and read back one open file. Writing and
 * reading keep separate positions: write and seek share position_, read and seekReading share
 * readPosition_, so a read-back does not move the next write. seek keeps position_ within the
 * file, which leaves write two cases: replacing bytes before the end, then appending at it. Both
 * contexts carry the ClipOutput's own address as their opaque pointer, so it must outlive them.
 */
#include "tools/record/clip_output.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace record {

namespace {

constexpr int kBufferSize = 64 * 1024;

// libavformat's write callback takes a const buffer from version 61 on.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WriteBytes = const uint8_t*;
#else
using WriteBytes = uint8_t*;
#endif

// Where a seek from `position` in a file of `size` bytes goes; -1 for a whence
// other than SEEK_SET, SEEK_CUR and SEEK_END.
int64_t seekTarget(int64_t offset, int whence, uint64_t position, int64_t size) {
  // AVSEEK_FORCE is a flag or-ed into whence, so it is masked off before the comparison. A sum
  // below zero is possible too; the callers refuse it just as they refuse the -1.
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      return offset;
    case SEEK_CUR:
      return static_cast<int64_t>(position) + offset;
    case SEEK_END:
      return size + offset;
    default:
      return -1;
  }
}

}  // namespace

// The buffer is freed through the context, since libavformat may have replaced the one allocated
// in context(). Nothing is flushed here: bytes still buffered are lost unless they were flushed
// earlier.
ClipOutput::~ClipOutput() {
  if (context_ != nullptr) {
    av_freep(&context_->buffer);
    avio_context_free(&context_);
  }
}

AVIOContext* ClipOutput::context() {
  if (context_ != nullptr) return context_;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  if (buffer == nullptr) return nullptr;
  auto writeBytes = [](void* opaque, WriteBytes bytes, int count) {
    return write(opaque, bytes, count);
  };
  // The 1 makes this a writing context. It takes over the buffer only on success, hence the
  // av_free when it comes back null.
  context_ = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr,
                                static_cast<int (*)(void*, WriteBytes, int)>(writeBytes), seek);
  if (context_ == nullptr) av_free(buffer);
  return context_;
}

// With 100 bytes in the file, position_ at 90 and a count of 25, pwrite replaces 10 bytes and the
// other 15 go to file.write, leaving position_ at 115.
int ClipOutput::write(void* opaque, const uint8_t* bytes, int count) {
  auto* self = static_cast<ClipOutput*>(opaque);
  tool::OutputFile& file = self->file_;
  size_t left = static_cast<size_t>(count);
  // What lies before the end replaces the bytes there.
  while (left > 0 && self->position_ < file.size()) {
    const size_t inside =
        static_cast<size_t>(std::min<uint64_t>(left, file.size() - self->position_));
    const ssize_t n =
        ::pwrite(file.descriptor(), bytes, inside, static_cast<off_t>(self->position_));
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 sets no errno, so it is reported as a full disk; retrying it could loop for
    // good.
    if (n <= 0) {
      self->failure_ = "cannot write " + tool::outputName(file.target()) + ": " +
                       std::strerror(n == 0 ? ENOSPC : errno);
      return AVERROR(EIO);
    }
    bytes += n;
    left -= static_cast<size_t>(n);
    self->position_ += static_cast<uint64_t>(n);
  }
  if (left > 0) {
    if (!file.write(bytes, left, self->failure_)) return AVERROR(EIO);
    self->position_ += left;
  }
  return count;
}

int64_t ClipOutput::seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<ClipOutput*>(opaque);
  const auto size = static_cast<int64_t>(self->file_.size());
  if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return size;
  const int64_t to = seekTarget(offset, whence, self->position_, size);
  // Past the end would leave a hole: no muxer here asks for one.
  if (to < 0 || to > size) return AVERROR(EINVAL);
  self->position_ = static_cast<uint64_t>(to);
  return to;
}

int ClipOutput::read(void* opaque, uint8_t* bytes, int count) {
  auto* self = static_cast<ClipOutput*>(opaque);
  for (;;) {
    const ssize_t n = ::pread(self->file_.descriptor(), bytes, static_cast<size_t>(count),
                              static_cast<off_t>(self->readPosition_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    self->readPosition_ += static_cast<uint64_t>(n);
    return static_cast<int>(n);
  }
}

int64_t ClipOutput::seekReading(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<ClipOutput*>(opaque);
  const auto size = static_cast<int64_t>(self->file_.size());
  if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return size;
  // Unlike seek, this accepts a target past the end: nothing is written there, and the next read
  // just reports the end of the file.
  const int64_t to = seekTarget(offset, whence, self->readPosition_, size);
  if (to < 0) return AVERROR(EINVAL);
  self->readPosition_ = static_cast<uint64_t>(to);
  return to;
}

int ClipOutput::openForReading(AVFormatContext* format, AVIOContext** context, const char*,
                               int flags, AVDictionary**) {
  auto* self = static_cast<ClipOutput*>(format->opaque);
  if ((flags & AVIO_FLAG_WRITE) != 0 || self == nullptr) return AVERROR(EPERM);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  if (buffer == nullptr) return AVERROR(ENOMEM);
  self->readPosition_ = 0;
  *context = avio_alloc_context(buffer, kBufferSize, 0, self, read, nullptr, seekReading);
  if (*context == nullptr) {
    av_free(buffer);
    return AVERROR(ENOMEM);
  }
  return 0;
}

// Frees only the context and its buffer; the file's descriptor stays open, since writing goes on
// through it.
int ClipOutput::closeReading(AVFormatContext*, AVIOContext* context) {
  if (context != nullptr) {
    av_freep(&context->buffer);
    avio_context_free(&context);
  }
  return 0;
}

}  // namespace record
