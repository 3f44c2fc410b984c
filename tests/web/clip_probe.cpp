// What the page's test asks of a clip saved from the page, read back with
// libavformat and libavcodec: its codec, size, frame rate and frames, and its
// first frame as 8-bit RGB by BT.709, as the recorder's tests convert a clip.
//
//   clip-probe CLIP FIRST.rgb    prints "codec width height rate frames" and
//                                writes the first frame's RGB bytes to FIRST.rgb
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: clip-probe CLIP FIRST.rgb\n");
    return 2;
  }
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, argv[1], nullptr, nullptr) < 0 ||
      avformat_find_stream_info(format, nullptr) < 0) {
    std::fprintf(stderr, "clip-probe: %s is no clip libavformat reads\n", argv[1]);
    return 1;
  }
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (index < 0) return 1;
  const AVStream* stream = format->streams[index];
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  if (avcodec_parameters_to_context(codec, stream->codecpar) < 0 ||
      avcodec_open2(codec, decoder, nullptr) < 0)
    return 1;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int frames = 0;
  std::vector<uint8_t> first;
  auto take = [&] {
    while (avcodec_receive_frame(codec, frame) == 0) {
      if (frames++ > 0) continue;
      SwsContext* convert =
          sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                         frame->width, frame->height, AV_PIX_FMT_RGB24,
                         SWS_POINT | SWS_FULL_CHR_H_INT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                         nullptr, nullptr);
      const int* matrix = sws_getCoefficients(SWS_CS_ITU709);
      sws_setColorspaceDetails(convert, matrix, frame->color_range == AVCOL_RANGE_JPEG, matrix, 1,
                               0, 1 << 16, 1 << 16);
      first.resize(static_cast<size_t>(frame->width) * frame->height * 3);
      uint8_t* planes[1] = {first.data()};
      int strides[1] = {frame->width * 3};
      sws_scale(convert, frame->data, frame->linesize, 0, frame->height, planes, strides);
      sws_freeContext(convert);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0) take();
    av_packet_unref(packet);
  }
  avcodec_send_packet(codec, nullptr);
  take();
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr || std::fwrite(first.data(), 1, first.size(), out) != first.size()) return 1;
  std::fclose(out);
  std::printf("%s %d %d %d/%d %d\n", decoder->name, codec->width, codec->height,
              stream->avg_frame_rate.num, stream->avg_frame_rate.den, frames);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  return 0;
}
