#include "source_image.h"

#include <Magick++.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "picture_files.h"

namespace convert {

namespace {

// The whole file, read here rather than by the image library, so that a name is
// only ever a file name (never a format prefix or a frame range) and a file that
// cannot be read says why.
bool readFile(const std::string& path, std::string& bytes, std::string& error) {
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    error = "cannot read " + path + ": it is a folder";
    return false;
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(descriptor, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(descriptor);
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(descriptor);
  return true;
}

// The library's reason without its prefix and source location.
std::string reason(const std::exception& failure) {
  std::string text = failure.what();
  if (size_t colon = text.find(": "); colon != std::string::npos) text.erase(0, colon + 2);
  if (size_t at = text.find(" @ "); at != std::string::npos) text.erase(at);
  if (text.find("no decode delegate") != std::string::npos) return "not an image in a known format";
  return text;
}

}  // namespace

void startImageLibrary(const char* programPath) { Magick::InitializeMagick(programPath); }

ReadResult decodeImage(const std::string& path, DecodedImage& decoded, std::string& error) {
  std::string bytes;
  if (!readFile(path, bytes, error)) return ReadResult::unreadable;
  if (bytes.empty()) {
    error = path + ": not an image: the file is empty";
    return ReadResult::notAnImage;
  }
  try {
    Magick::Image image;
    image.quiet(true);  // a repairable fault in the file is no reason to stop
    image.subRange(1);  // the first frame is enough
    image.read(Magick::Blob(bytes.data(), bytes.size()));
    if (image.columns() == 0 || image.rows() == 0) {
      error = path + ": not an image, or damaged or cut short";
      return ReadResult::notAnImage;
    }
    image.autoOrient();
    image.colorSpace(MagickCore::sRGBColorspace);
    decoded.width = static_cast<int>(image.columns());
    decoded.height = static_cast<int>(image.rows());
    decoded.rgba.resize(image.columns() * image.rows() * 4);
    // Without an alpha channel every pixel comes out opaque.
    image.write(0, 0, image.columns(), image.rows(), "RGBA", MagickCore::CharPixel,
                decoded.rgba.data());
  } catch (const std::exception& failure) {
    error = path + ": " + reason(failure);
    return ReadResult::notAnImage;
  }
  return ReadResult::read;
}

bool writePreview(const std::string& path, const IndexedPicture& picture, int scale,
                  std::string& error) {
  const size_t width = static_cast<size_t>(picture.width * scale),
               height = static_cast<size_t>(picture.height * scale);
  std::vector<uint8_t> rgb = previewPixels(picture, scale);
  Magick::Blob blob;
  try {
    Magick::Image image;
    image.read(width, height, "RGB", MagickCore::CharPixel, rgb.data());
    image.magick("PNG");
    image.write(&blob);
  } catch (const std::exception& failure) {
    error = "cannot write " + path + ": " + reason(failure);
    return false;
  }
  // Written beside the target and renamed, so no half-written picture is left.
  std::string temporary = path + ".XXXXXX";
  int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  mode_t mask = ::umask(0);
  ::umask(mask);
  bool written = ::fchmod(descriptor, 0666 & ~mask) == 0;
  const char* bytes = static_cast<const char*>(blob.data());
  for (size_t done = 0; written && done < blob.length();) {
    ssize_t n = ::write(descriptor, bytes + done, blob.length() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) errno = n == 0 ? ENOSPC : errno;
    written = n > 0;
    if (written) done += static_cast<size_t>(n);
  }
  if (!written) error = "cannot write " + path + ": " + std::strerror(errno);
  if (::close(descriptor) != 0 && written) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    written = false;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    written = false;
  }
  if (!written) ::unlink(temporary.c_str());
  return written;
}

}  // namespace convert
