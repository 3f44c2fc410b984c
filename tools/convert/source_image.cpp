#include "source_image.h"

#include <Magick++.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "output_file.h"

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

ReadResult readSquarePicture(const std::string& path, Framing framing, std::vector<Rgb>& pixels,
                             std::string& error) {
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
    // Transparent parts show the screen's black.
    if (image.matte()) {
      image.backgroundColor(Magick::Color("black"));
      image.alphaChannel(MagickCore::RemoveAlphaChannel);
    }
    image.colorSpace(MagickCore::sRGBColorspace);

    size_t width = image.columns(), height = image.rows();
    if (framing == Framing::crop && width != height) {
      size_t side = std::min(width, height);
      image.crop(Magick::Geometry(side, side, static_cast<ssize_t>((width - side) / 2),
                                  static_cast<ssize_t>((height - side) / 2)));
      image.repage();
    }
    const size_t size = kPictureSize;
    if (image.columns() != size || image.rows() != size) {
      // Resampled in linear light, so that mixing colours mixes light, not numbers.
      image.colorSpace(MagickCore::RGBColorspace);
      image.filterType(MagickCore::LanczosFilter);
      Magick::Geometry geometry(size, size);
      geometry.aspect(framing == Framing::crop);
      image.resize(geometry);
      image.colorSpace(MagickCore::sRGBColorspace);
    }
    if (image.columns() != size || image.rows() != size) {
      image.extent(Magick::Geometry(size, size), Magick::Color("black"), MagickCore::CenterGravity);
    }
    std::vector<float> channels(size * size * 3);
    image.write(0, 0, size, size, "RGB", MagickCore::FloatPixel, channels.data());
    pixels.resize(size * size);
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = {channels[i * 3] * 255.0f, channels[i * 3 + 1] * 255.0f,
                   channels[i * 3 + 2] * 255.0f};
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
  std::vector<uint8_t> rgb;
  rgb.reserve(width * height * 3);
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x) {
      size_t entry =
          picture.pixels[y / static_cast<size_t>(scale) * static_cast<size_t>(picture.width) +
                         x / static_cast<size_t>(scale)];
      for (int channel = 0; channel < 3; ++channel)
        rgb.push_back(shownLevel(picture.levels[entry * 3 + static_cast<size_t>(channel)]));
    }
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
  // The caller has checked that the name may take it.
  output::OutputFile file;
  return file.open(path, error) && file.write(blob.data(), blob.length(), error) &&
         file.commit(true, error);
}

void makeSeamless(std::vector<Rgb>& pixels, int size) {
  // How far in from each edge the mirror image is blended in: half of it at the
  // edge itself, fading to none.
  const int band = std::max(size / 5, 1);
  auto mirrorShare = [&](int at) {
    int fromEdge = std::min(at, size - 1 - at);
    if (fromEdge >= band) return 0.0f;
    float t = static_cast<float>(fromEdge) / static_cast<float>(band);
    return 0.5f * (1.0f - t * t * (3.0f - 2.0f * t));
  };
  auto blend = [](const Rgb& a, const Rgb& b, float share) {
    return Rgb{a.red + (b.red - a.red) * share, a.green + (b.green - a.green) * share,
               a.blue + (b.blue - a.blue) * share};
  };
  auto at = [size](int x, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
  };
  std::vector<Rgb> source = pixels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      pixels[at(x, y)] = blend(source[at(x, y)], source[at(size - 1 - x, y)], mirrorShare(x));
  source = pixels;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      pixels[at(x, y)] = blend(source[at(x, y)], source[at(x, size - 1 - y)], mirrorShare(y));
}

}  // namespace convert
