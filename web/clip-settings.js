// The page's clip: the recorder's clip of the zoom (640 x 480, 35 frames a
// second, VP9 in WebM, colours tagged BT.709, sRGB's transfer, limited range) as
// the browser's own encoder (WebCodecs) makes it, in a worker that the
// recorder's module waits in (WebAssembly's promise integration) while the
// encoder catches up.

export const CLIP = {
  width: 640,
  height: 480,
  framesPerSecond: 35,
  // A key frame every 2 s, for seeking.
  keyFrameEvery: 70,
  // About the rate of the recorder's VP9 clip at its default quality (4.2 MB for
  // 10 s): by a fixed quantizer the browser's encoder made three times as much
  // for a first frame no closer.
  bitrate: 4000000,
  // Matroska's Colour element: BT.709 matrix and primaries, sRGB transfer, limited range.
  colour: {matrix: 1, range: 1, transfer: 13, primaries: 1},
  colorSpace: {primaries: 'bt709', transfer: 'iec61966-2-1', matrix: 'bt709', fullRange: false},
};

const CODEC = 'vp09.00.31.08';  // profile 0, level 3.1, 8 bits

// The encoder's settings; null where the browser cannot encode the clip (no VP9,
// no WebCodecs, or a module cannot wait for it).
export async function clipEncoderConfig() {
  if (typeof VideoEncoder !== 'function' || typeof WebAssembly.Suspending !== 'function')
    return null;
  const config = {codec: CODEC, width: CLIP.width, height: CLIP.height, framerate: CLIP.framesPerSecond,
                  bitrate: CLIP.bitrate, latencyMode: 'quality'};
  try {
    return (await VideoEncoder.isConfigSupported(config)).supported ? config : null;
  } catch (error) {
    return null;
  }
}
