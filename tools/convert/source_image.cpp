#include "tools/convert/source_image.h"

#include <Magick++.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "shells/host/exit_statuses.h"
#include "tools/common/output_file.h"
#include "tools/common/private_folder.h"
#include "tools/common/shown_name.h"
#include "tools/common/temporary_names.h"
#include "tools/common/tool_process.h"
#include "tools/convert/image_kind.h"
#include "tools/convert/input_file.h"
#include "tools/convert/pipeline/convert_pixels.h"
#include "tools/convert/pipeline/picture_files.h"

namespace convert {

namespace {

// The library's reason without its prefix and source location, and without the
// empty name it gives an image read from memory (" in file `'").
std::string reason(const std::exception& failure) {
  std::string text = failure.what();
  if (size_t colon = text.find(": "); colon != std::string::npos) text.erase(0, colon + 2);
  if (size_t at = text.find(" @ "); at != std::string::npos) text.erase(at);
  for (const char* unnamed : {" in file `'", " `'"})
    for (size_t at; (at = text.find(unnamed)) != std::string::npos;)
      text.erase(at, std::strlen(unnamed));
  return text;
}

// The folder of the library's pixel cache on disk.
std::string cacheFolder;

// The library's pixel cache: in memory up to this bound, else all of it in a
// file in cacheFolder, 8 bytes a pixel (four 16-bit channels).
constexpr uint64_t kCacheMemory = uint64_t{256} << 20;
constexpr uint64_t kCacheBytesPerPixel = 8;

std::string megabytes(uint64_t bytes) { return std::to_string((bytes + 500'000) / 1'000'000); }

// Why the cache of an image of width x height cannot be written, or empty: a
// disk without the room, or a file size limit below it. Told before the library
// tries, since it says a cache that cannot grow otherwise than as itself (for
// some images only as a damaged one).
std::string cacheRoomProblem(const std::string& path, uint64_t width, uint64_t height) {
  const uint64_t bytes = width * height * kCacheBytesPerPixel;
  if (bytes <= kCacheMemory || cacheFolder.empty()) return "";
  const std::string start = "cannot decode " + imageName(path) + ": its " + megabytes(bytes) +
                            " MB pixel cache does not fit in " + tool::shownName(cacheFolder);
  struct statvfs disk {};
  if (::statvfs(cacheFolder.c_str(), &disk) == 0 &&
      static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize < bytes)
    return start + ": the disk has " +
           megabytes(static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize) +
           " MB free (No space left on device)";
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < bytes)
    return start + ": the file size limit (ulimit -f) is " + megabytes(limit.rlim_cur) + " MB";
  return "";
}

std::string tooManyPixels(const std::string& path, size_t width, size_t height) {
  return imageName(path) + ": too large: " + std::to_string(width) + " x " +
         std::to_string(height) + " pixels; the converter takes at most " +
         std::to_string(kMaxImageSide) + " a side and " + std::to_string(kMaxImagePixels) +
         " in all";
}

std::string damaged(const std::string& path, const char* kind) {
  return imageName(path) + ": a damaged or cut-short " + kind + " image";
}

// Whether a warning of the library's means that pixels were lost (a file cut
// short, corrupt data, ...), the ones that cost nothing left alone (an unknown
// tag or profile). The library reports the most severe of its warnings, with
// the others nested in it.
bool lostPixels(const Magick::Warning& warning) {
  for (const Magick::Exception* at = &warning; at != nullptr; at = at->nested())
    if (dynamic_cast<const Magick::WarningCorruptImage*>(at) != nullptr) return true;
  return false;
}

// Reads (or with `ping`, looks at) the image, the library's warnings heard:
// false when one of them says pixels were lost.
bool readWarned(Magick::Image& image, const Magick::Blob& blob, bool ping) {
  try {
    if (ping)
      image.ping(blob);
    else
      image.read(blob);
  } catch (const Magick::Warning& warning) {
    return !lostPixels(warning);
  }
  return true;
}

// The image being decoded, for the library's last word if it stops the process.
const std::string* decoding = nullptr;

[[noreturn]] void stoppedByTheLibrary(const MagickCore::ExceptionType, const char* why,
                                      const char*) {
  // Whatever the library wrote to disk goes with its folder.
  tool::removeTemporaryFiles();
  tool::printMessage("%s: too large: %s\n", decoding ? imageName(*decoding).c_str() : "the image",
                     why ? why : "out of resources");
  std::_Exit(host::kNotAnImage);
}

}  // namespace

bool startImageLibrary(const char* programPath, std::string& error) {
  static bool started = false;
  if (started) return true;
  // The library's temporary files (its pixel cache on disk above all) go into a
  // folder of the converter's own, which goes however the run ends.
  const std::string folder = tool::makePrivateFolder(tool::name(), error);
  if (folder.empty()) return false;
  cacheFolder = folder;
  ::setenv("MAGICK_TEMPORARY_PATH", folder.c_str(), 1);
  Magick::InitializeMagick(programPath);
  // The converter's own bounds, whatever the system's policy allows (which can
  // only lower them): no more pixels than the converter takes, a bounded pixel
  // cache, and a time limit. A cache past the memory bound goes to a file in the
  // private folder, read and written there rather than mapped, which for a
  // 7000 x 7000 image held the process at half the memory in the same time.
  Magick::ResourceLimits::width(kMaxImageSide);
  Magick::ResourceLimits::height(kMaxImageSide);
  Magick::ResourceLimits::area(kMaxImagePixels);
  Magick::ResourceLimits::memory(MagickCore::MagickSizeType{256} << 20);
  Magick::ResourceLimits::map(0);
  Magick::ResourceLimits::disk(MagickCore::MagickSizeType{1} << 30);
  Magick::ResourceLimits::listLength(64);
  MagickCore::SetMagickResourceLimit(MagickCore::TimeResource, 60);
  // The library's work on this thread alone: as fast here for these images (a
  // 7000 x 7000 one included), and a thread the system refused would end the
  // process from inside the library.
  Magick::ResourceLimits::thread(1);
  MagickCore::SetFatalErrorHandler(stoppedByTheLibrary);
  started = true;
  return true;
}

ReadResult decodeImage(const std::string& path, DecodedImage& decoded, std::string& error) {
  std::string bytes;
  switch (readInputFile(path, bytes, error)) {
    case InputResult::read:
      break;
    case InputResult::unreadable:
      return ReadResult::unreadable;
    case InputResult::tooLarge:
      return ReadResult::tooLarge;
  }
  if (bytes.empty()) {
    error = imageName(path) + ": not an image: it is empty";
    return ReadResult::notAnImage;
  }
  // The decoder is chosen here, from the file's first bytes, and named to the
  // library, which then never guesses: only raster decoders ever run.
  const ImageKind kind = imageKindOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (!kind.coder) {
    std::string name = kind.name ? kind.name : "";
    if (name.empty()) {
      // Named by the library's table of signatures, which only compares bytes.
      MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
      const MagickCore::MagicInfo* magic = MagickCore::GetMagicInfo(
          reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), exception);
      if (magic && MagickCore::GetMagicName(magic)) name = MagickCore::GetMagicName(magic);
      MagickCore::DestroyExceptionInfo(exception);
    }
    if (name.empty()) {
      error = imageName(path) + ": not an image (of any kind known here)";
      return ReadResult::notAnImage;
    }
    error = imageName(path) + ": this kind of file is not accepted (" + name + "); accepted are " +
            kAcceptedKinds + " images";
    return ReadResult::notAccepted;
  }
  if (kind.damaged) {
    error = damaged(path, kind.name);
    return ReadResult::notAnImage;
  }
  if (!takesImageOf(kind.width, kind.height)) {
    error = tooManyPixels(path, static_cast<size_t>(kind.width), static_cast<size_t>(kind.height));
    return ReadResult::tooLarge;
  }
  if (error = cacheRoomProblem(path, static_cast<uint64_t>(kind.width),
                               static_cast<uint64_t>(kind.height));
      !error.empty())
    return ReadResult::cannotCache;
  // Named to the library's last word while the library has the image.
  struct Decoding {
    explicit Decoding(const std::string& name) { decoding = &name; }
    ~Decoding() { decoding = nullptr; }
  } named(path);
  try {
    const Magick::Blob blob(bytes.data(), bytes.size());
    bytes = std::string();
    // The first frame alone, from the first look on: the library reads no page,
    // frame or layer after it.
    auto firstFrameOnly = [&](Magick::Image& image) {
      image.subImage(0);
      image.subRange(1);
      image.magick(kind.coder);
    };
    Magick::Image image;
    if (kind.width == 0) {
      // Sides not read from the header here: the library reads them first.
      firstFrameOnly(image);
      readWarned(image, blob, true);
      if (!takesImageOf(static_cast<int64_t>(image.columns()),
                        static_cast<int64_t>(image.rows()))) {
        error = tooManyPixels(path, image.columns(), image.rows());
        return ReadResult::tooLarge;
      }
      if (error = cacheRoomProblem(path, image.columns(), image.rows()); !error.empty())
        return ReadResult::cannotCache;
      image = Magick::Image();
    }
    firstFrameOnly(image);
    if (!readWarned(image, blob, false) || image.columns() == 0 || image.rows() == 0) {
      error = damaged(path, kind.name);
      return ReadResult::notAnImage;
    }
    if (!takesImageOf(static_cast<int64_t>(image.columns()), static_cast<int64_t>(image.rows()))) {
      error = tooManyPixels(path, image.columns(), image.rows());
      return ReadResult::tooLarge;
    }
    // A TGA's rows come out top row first already; the library still names the
    // file's bottom-up origin as its orientation, which must not turn it again.
    if (std::string_view(kind.coder) != "TGA") image.autoOrient();
    image.colorSpace(MagickCore::sRGBColorspace);
    decoded.width = static_cast<int>(image.columns());
    decoded.height = static_cast<int>(image.rows());
    const size_t count = image.columns() * image.rows();
    decoded.rgba.assign(count * 4, 255);
    if (image.matte()) {
      image.write(0, 0, image.columns(), image.rows(), "RGBA", MagickCore::CharPixel,
                  decoded.rgba.data());
    } else {
      // Without an alpha channel the library's alpha is whatever its memory held:
      // the colours alone, every pixel opaque.
      std::vector<uint8_t> rgb(count * 3);
      image.write(0, 0, image.columns(), image.rows(), "RGB", MagickCore::CharPixel, rgb.data());
      for (size_t i = 0; i < count; ++i) std::copy_n(&rgb[i * 3], 3, &decoded.rgba[i * 4]);
    }
  } catch (const Magick::ErrorCache& failure) {
    // The pixel cache on disk could not grow: the disk, not the image.
    error = "cannot decode " + imageName(path) + ": the image library's pixel cache in " +
            tool::shownName(cacheFolder) + " cannot grow: " + reason(failure);
    return ReadResult::cannotCache;
  } catch (const Magick::ErrorResourceLimit& failure) {
    error = imageName(path) + ": too large: " + reason(failure);
    return ReadResult::tooLarge;
  } catch (const std::exception& failure) {
    error = damaged(path, kind.name) + ": " + reason(failure);
    return ReadResult::notAnImage;
  }
  return ReadResult::read;
}

bool writePreview(const std::string& path, const IndexedPicture& picture, int scale, bool replace,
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
    error = "cannot write " + tool::shownName(path) + ": " + reason(failure);
    return false;
  }
  tool::OutputFile file;
  return file.open(path, error) && file.write(blob.data(), blob.length(), error) &&
         file.commit(replace, error);
}

}  // namespace convert
