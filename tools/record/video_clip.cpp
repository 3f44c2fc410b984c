#include "tools/record/video_clip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "tools/common/tool_process.h"
#include "tools/record/clip_output.h"

namespace record {

namespace {

// The zoom's pace, a frame every 35th of a second.
constexpr int kTicksPerSecond = 35;

// The libraries' own errors, named by what said them; nothing less grave (the
// encoders report their settings and statistics).
void logError(void* context, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char message[1024];
  std::vsnprintf(message, sizeof message, format, arguments);
  const AVClass* kind = context != nullptr ? *static_cast<const AVClass**>(context) : nullptr;
  const char* name = kind != nullptr ? kind->item_name(context) : "libav";
  tool::printMessage("%s: %s", name, message);
}

std::string libavError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

int encoderThreads(ClipFormat format, unsigned jobs) {
  // x264's frames on threads depend on how many there are: a fixed number, the
  // one that kept the file within 2% of a single thread's (2.42 MB against 2.36
  // MB for the sample's 10 seconds, 2.84 MB on 15 threads). libvpx's rows on
  // threads give the same bytes for any number of them from 2 on.
  if (format == ClipFormat::Mp4) return kH264Threads;
  return static_cast<int>(std::max(jobs, 2u));
}

ClipFormat clipFormatOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: clips.v2/zoom has no ending. The lower-casing
  // below lets ZOOM.MP4 through.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
    return ClipFormat::Unknown;
  std::string ending = path.substr(dot + 1);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == "mp4" || ending == "m4v" || ending == "mov") return ClipFormat::Mp4;
  if (ending == "webm") return ClipFormat::WebM;
  return ClipFormat::Unknown;
}

// libavformat's and libavcodec's state for one clip.
struct VideoClip::Encoder {
  explicit Encoder(tool::OutputFile& file) : output(file) {}
  ~Encoder() {
    sws_freeContext(convert);
    av_frame_free(&rgb);
    av_frame_free(&coded);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format != nullptr) {
      format->pb = nullptr;  // the output's own, freed with it
      avformat_free_context(format);
    }
  }

  ClipOutput output;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* convert = nullptr;  // none when the encoder takes RGB itself
  AVFrame* rgb = nullptr;         // the picture, 8-bit RGB
  AVFrame* coded = nullptr;       // the same in the encoder's format, or null
  AVPacket* packet = nullptr;
};

VideoClip::VideoClip() = default;
VideoClip::~VideoClip() { abandon(); }

bool VideoClip::failed(const std::string& what, int code, std::string& error) {
  if (encoder_ != nullptr && !encoder_->output.failure().empty())
    error = encoder_->output.failure();
  else if (code >= 0)
    error = "cannot write " + tool::outputName(path_) + ": " + what;
  else
    error = "cannot write " + tool::outputName(path_) + ": " + (what.empty() ? "" : what + ": ") +
            libavError(code);
  abandon();
  return false;
}

bool VideoClip::open(const std::string& path, const ClipSettings& settings, std::string& error) {
  abandon();
  path_ = path;
  scale_ = settings.scale;
  frames_ = 0;
  const ClipFormat kind = clipFormatOf(path);
  if (kind == ClipFormat::Unknown) return failed("not a .mp4 or .webm name", 0, error);
  const bool h264 = kind == ClipFormat::Mp4;
  const char* encoderName = !h264 ? "libvpx-vp9" : settings.lossless ? "libx264rgb" : "libx264";
  const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
  if (encoder == nullptr)
    return failed(std::string("this libavcodec has no ") + encoderName + " encoder", 0, error);
  av_log_set_callback(logError);
  if (!file_.open(path, error)) return false;
  encoder_ = std::make_unique<Encoder>(file_);
  Encoder& e = *encoder_;
  int status = avformat_alloc_output_context2(&e.format, nullptr, h264 ? "mp4" : "webm", nullptr);
  if (status < 0) return failed("no muxer", status, error);
  AVCodecContext* c = e.codec = avcodec_alloc_context3(encoder);
  if (c == nullptr) return failed("no encoder", AVERROR(ENOMEM), error);
  c->width = ClipSettings::kFrameSize.width() * settings.scale;
  c->height = ClipSettings::kFrameSize.height() * settings.scale;
  c->sample_aspect_ratio = {1, 1};
  c->time_base = {settings.frameTicks, kTicksPerSecond};
  c->framerate = {kTicksPerSecond, settings.frameTicks};
  c->thread_count = encoderThreads(kind, settings.threads);
  // The RGB of the DAC's colours is sRGB: BT.709 primaries with the sRGB curve.
  c->color_primaries = AVCOL_PRI_BT709;
  c->color_trc = AVCOL_TRC_IEC61966_2_1;
  if (settings.lossless) {
    c->pix_fmt = h264 ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_GBRP;
    c->colorspace = AVCOL_SPC_RGB;
    c->color_range = AVCOL_RANGE_JPEG;
  } else {
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    // Each chroma sample is the mean of its 2 x 2 pixels.
    c->chroma_sample_location = AVCHROMA_LOC_CENTER;
  }
  if ((e.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  const int quality = settings.quality != ClipSettings::kCodecQuality ? settings.quality
                      : h264                                          ? 23
                                                                      : 31;
  if (h264) {
    av_dict_set(&options, "preset", "medium", 0);
    av_dict_set(&options, settings.lossless ? "qp" : "crf",
                std::to_string(settings.lossless ? 0 : quality).c_str(), 0);
  } else {
    // Constant quality, at libvpx's good quality a little faster than its
    // default, each frame's rows on threads of their own.
    c->bit_rate = 0;
    av_dict_set(&options, "deadline", "good", 0);
    av_dict_set(&options, "cpu-used", "4", 0);
    av_dict_set(&options, "row-mt", "1", 0);
    if (settings.lossless)
      av_dict_set(&options, "lossless", "1", 0);
    else
      av_dict_set(&options, "crf", std::to_string(quality).c_str(), 0);
  }
  {
    // The encoder's threads start here and inherit this: the stop signals reach
    // the main thread, which tidies the files up.
    tool::SignalsHeld held;
    status = avcodec_open2(c, encoder, &options);
  }
  av_dict_free(&options);
  if (status < 0) return failed(std::string("cannot start ") + encoderName, status, error);

  e.stream = avformat_new_stream(e.format, nullptr);
  if (e.stream == nullptr) return failed("no stream", AVERROR(ENOMEM), error);
  status = avcodec_parameters_from_context(e.stream->codecpar, c);
  if (status < 0) return failed("no stream", status, error);
  e.stream->time_base = c->time_base;
  e.stream->avg_frame_rate = c->framerate;
  e.format->pb = e.output.context();
  if (e.format->pb == nullptr) return failed("no output", AVERROR(ENOMEM), error);
  // No random segment number, no library version: the same frames make the
  // same bytes.
  e.format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
  // An MP4's index first (fast start), so that a browser plays it as it comes:
  // the muxer moves it there at the end, reading the file back through the
  // output's own reading.
  e.format->opaque = &e.output;
  e.format->io_open = ClipOutput::openForReading;
  e.format->io_close2 = ClipOutput::closeReading;
  AVDictionary* muxing = nullptr;
  if (h264) av_dict_set(&muxing, "movflags", "+faststart", 0);
  status = avformat_write_header(e.format, &muxing);
  av_dict_free(&muxing);
  if (status < 0) return failed("cannot start the file", status, error);

  e.rgb = av_frame_alloc();
  e.packet = av_packet_alloc();
  if (e.rgb == nullptr || e.packet == nullptr) return failed("", AVERROR(ENOMEM), error);
  e.rgb->format = AV_PIX_FMT_RGB24;
  e.rgb->width = c->width;
  e.rgb->height = c->height;
  if ((status = av_frame_get_buffer(e.rgb, 0)) < 0) return failed("", status, error);
  if (c->pix_fmt != AV_PIX_FMT_RGB24) {
    e.coded = av_frame_alloc();
    if (e.coded == nullptr) return failed("", AVERROR(ENOMEM), error);
    e.coded->format = c->pix_fmt;
    e.coded->width = c->width;
    e.coded->height = c->height;
    if ((status = av_frame_get_buffer(e.coded, 0)) < 0) return failed("", status, error);
    e.convert =
        sws_getContext(c->width, c->height, AV_PIX_FMT_RGB24, c->width, c->height, c->pix_fmt,
                       SWS_AREA | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (e.convert == nullptr) return failed("no colour conversion", 0, error);
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(e.convert, bt709, 1, bt709, settings.lossless ? 1 : 0, 0, 1 << 16,
                             1 << 16);
  }
  return true;
}

bool VideoClip::add(const FramePicture& frame, std::string& error) {
  if (encoder_ == nullptr) {
    error = "cannot write " + tool::outputName(path_) + ": not open";
    return false;
  }
  Encoder& e = *encoder_;
  int status = av_frame_make_writable(e.rgb);
  if (status < 0) return failed("", status, error);
  // Each pixel of the frame a square of scale x scale.
  const size_t rowBytes = static_cast<size_t>(e.rgb->width) * 3;
  for (int y = 0; y < frame.height; ++y) {
    const uint8_t* in = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
    uint8_t* first = e.rgb->data[0] + static_cast<ptrdiff_t>(y) * scale_ * e.rgb->linesize[0];
    uint8_t* out = first;
    for (int x = 0; x < frame.width; ++x)
      for (int copy = 0; copy < scale_; ++copy, out += 3)
        std::copy_n(&frame.palette[in[x] * 3u], 3, out);
    for (int copy = 1; copy < scale_; ++copy)
      std::copy_n(first, rowBytes, first + static_cast<ptrdiff_t>(copy) * e.rgb->linesize[0]);
  }
  AVFrame* picture = e.rgb;
  if (e.convert != nullptr) {
    if ((status = av_frame_make_writable(e.coded)) < 0) return failed("", status, error);
    sws_scale(e.convert, e.rgb->data, e.rgb->linesize, 0, e.rgb->height, e.coded->data,
              e.coded->linesize);
    picture = e.coded;
  }
  picture->pts = static_cast<int64_t>(frames_);
  {
    tool::SignalsHeld held;
    status = avcodec_send_frame(e.codec, picture);
  }
  if (status < 0) return failed("cannot encode", status, error);
  ++frames_;
  return encode(false, error);
}

// Hands every packet the encoder has ready to the file; with `last`, after
// asking it for the frames it holds back.
bool VideoClip::encode(bool last, std::string& error) {
  Encoder& e = *encoder_;
  tool::SignalsHeld held;
  int status = last ? avcodec_send_frame(e.codec, nullptr) : 0;
  if (status < 0) return failed("cannot encode", status, error);
  while ((status = avcodec_receive_packet(e.codec, e.packet)) == 0) {
    av_packet_rescale_ts(e.packet, e.codec->time_base, e.stream->time_base);
    e.packet->stream_index = e.stream->index;
    status = av_interleaved_write_frame(e.format, e.packet);
    if (status < 0) return failed("cannot write", status, error);
  }
  if (status != AVERROR(EAGAIN) && status != AVERROR_EOF)
    return failed("cannot encode", status, error);
  return true;
}

bool VideoClip::finish(bool replace, std::string& error) {
  if (encoder_ == nullptr) {
    error = "cannot write " + tool::outputName(path_) + ": not open";
    return false;
  }
  if (frames_ == 0) {
    error = tool::outputName(path_) + " not written: no frames";
    abandon();
    return false;
  }
  if (!encode(true, error)) return false;
  int status = av_write_trailer(encoder_->format);
  if (status < 0) return failed("cannot end the file", status, error);
  avio_flush(encoder_->format->pb);
  if (encoder_->format->pb->error < 0)
    return failed("cannot write", encoder_->format->pb->error, error);
  encoder_.reset();
  if (!file_.commit(replace, error)) {
    abandon();
    return false;
  }
  return true;
}

void VideoClip::abandon() {
  // The encoder goes first because its output is built on file_; finish keeps the same order
  // before its commit. open starts here too, so a clip left unfinished is dropped before the next.
  encoder_.reset();
  file_.abandon();
}

}  // namespace record
