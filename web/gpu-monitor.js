// The monitor's picture drawn by the GPU (WebGL2): the adapter's output goes up
// as it is, the 320 x 400 colour numbers (or the text screen's characters and
// font) and the 256 colours, a few tens of kilobytes a frame; a fragment shader
// picks each pixel of the canvas with the composer's own integer arithmetic
// (src/frontend/screen_tracker.cpp), so that the GPU's picture is the
// composer's, pixel for pixel, at any size. The text screen below 640 x 480,
// where each pixel is the mean of what it covers, goes up as the composer made
// it.

import {composeDrawing, drawingBytes} from './composer.js';

// The textures, each on the unit of its place here.
const TEXTURES = ['memory', 'colours', 'text', 'font', 'picture'];

const VERTEX_SHADER = `#version 300 es
void main() {
  // One triangle over the whole canvas.
  vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}`;

// kWidth x kHeight is the 640 x 480 picture, kScanLines the adapter's 400: a row
// y of a picture `height` tall shows scan line (y * 480 / height) * 400 / 480, a
// column x the 640's column x * 640 / width, each byte of display memory two of
// those columns, each character cell eight.
const FRAGMENT_SHADER = `#version 300 es
precision highp float;
precision highp int;
precision highp usampler2D;
uniform usampler2D memory;   // rows on show x 320 colour numbers
uniform usampler2D colours;  // 256 x 1, RGBA
uniform usampler2D text;     // 25 x 80 characters
uniform usampler2D font;     // 256 glyphs x 16 scan lines
uniform sampler2D picture;   // the composer's picture, where it is drawn as it is
uniform int width, height, graphics, scanLinesPerRow, composed;
uniform int cursorShown, cursorRow, cursorColumn;
out vec4 colour;
void main() {
  int x = int(gl_FragCoord.x), y = height - 1 - int(gl_FragCoord.y);
  if (composed != 0) {
    colour = texelFetch(picture, ivec2(x, y), 0);
    return;
  }
  int scanLine = y * 480 / height * 400 / 480;
  int column = x * 640 / width;
  uint index;
  if (graphics != 0) {
    index = texelFetch(memory, ivec2(column >> 1, scanLine / scanLinesPerRow), 0).r;
  } else {
    int row = scanLine / 16, line = scanLine % 16, cell = column >> 3;
    uint bits = texelFetch(font, ivec2(line, int(texelFetch(text, ivec2(cell, row), 0).r)), 0).r;
    // The cursor: the cell's bottom two scan lines but one, as the BIOS sets it.
    if (cursorShown != 0 && row == cursorRow && cell == cursorColumn && (line == 13 || line == 14)) bits = 255u;
    index = ((bits << uint(column & 7)) & 128u) != 0u ? 7u : 0u;
  }
  colour = vec4(vec3(texelFetch(colours, ivec2(int(index), 0), 0).rgb) / 255.0, 1.0);
}`;

export class GpuDrawer {
  // Why the last on() gave no drawer: 'none' (no WebGL2), 'software' (a
  // software renderer), or null.
  static refused = null;

  // A drawer on `canvas`, or null where the browser gives no WebGL2. Unless
  // `software` is true, a GPU that is the processor in disguise (a software
  // renderer, which the browser calls a major performance caveat) is none: it
  // would cost more than the composer.
  static on(canvas, {software = false} = {}) {
    const attributes = {alpha: false, antialias: false, depth: false, stencil: false, desynchronized: true,
                        powerPreference: 'low-power', failIfMajorPerformanceCaveat: !software};
    // Asked of a canvas of its own first: a canvas given a WebGL context can
    // never have the composer's 2D one.
    if (!software) {
      const probe = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(1, 1).getContext('webgl2', attributes)
                                                          : null;
      if (probe === null || rendersInSoftware(probe)) {
        GpuDrawer.refused = probe === null ? 'none' : 'software';
        return null;
      }
      probe.getExtension('WEBGL_lose_context')?.loseContext();
    }
    const gl = canvas.getContext('webgl2', attributes);
    GpuDrawer.refused = gl === null ? 'none' : null;
    return gl === null ? null : new GpuDrawer(canvas, gl);
  }

  constructor(canvas, gl) {
    this.canvas = canvas;
    this.gl = gl;
    this.program = link(gl, VERTEX_SHADER, FRAGMENT_SHADER);
    this.uniforms = {};
    for (const name of ['width', 'height', 'graphics', 'scanLinesPerRow', 'composed', 'cursorShown', 'cursorRow',
                        'cursorColumn', 'memory', 'colours', 'text', 'font', 'picture'])
      this.uniforms[name] = gl.getUniformLocation(this.program, name);
    this.textures = {};
    gl.useProgram(this.program);
    TEXTURES.forEach((name, unit) => {
      this.textures[name] = gl.createTexture();
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, this.textures[name]);
      for (const parameter of [gl.TEXTURE_MIN_FILTER, gl.TEXTURE_MAG_FILTER])
        gl.texParameteri(gl.TEXTURE_2D, parameter, gl.NEAREST);
      gl.uniform1i(this.uniforms[name], unit);
    });
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    // Every texture complete from the start, whichever the shader's branch reads.
    TEXTURES.forEach((name, unit) => {
      gl.activeTexture(gl.TEXTURE0 + unit);
      if (name === 'picture') {
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
        return;
      }
      const rgba = name === 'colours';
      gl.texImage2D(gl.TEXTURE_2D, 0, rgba ? gl.RGBA8UI : gl.R8UI, 1, 1, 0, rgba ? gl.RGBA_INTEGER : gl.RED_INTEGER,
                    gl.UNSIGNED_BYTE, new Uint8Array(rgba ? 4 : 1));
    });
    this.frame = null;  // the last frame sent up, drawn again on a change of size
    this.fontRun = null;
  }

  get kind() {
    return 'gpu';
  }

  // Draws on a canvas of `layout`'s size; false when nothing changed.
  draw(run, layout, cursorShown, resized) {
    if (resized) {
      this.canvas.width = layout.width;
      this.canvas.height = layout.height;
      run.exports.vistador_monitor_forget();
    }
    const small = layout.width < 640 || layout.height < 480;
    if (small && run.exports.vistador_video_mode() !== run.interface.zoomMode) {
      const drawing = composeDrawing(run, layout.width, layout.height, cursorShown);
      if (drawing.runs.length === 0) return false;
      const gl = this.gl;
      gl.activeTexture(gl.TEXTURE0 + TEXTURES.indexOf('picture'));
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, drawing.width, drawing.height, 0, gl.RGBA, gl.UNSIGNED_BYTE,
                    new Uint8Array(drawingBytes(run, drawing).buffer, drawing.pixels, drawing.width * drawing.height * 4));
      this.frame = {composed: 1};
      this.render();
      return true;
    }
    const frame = readGpuFrame(run, run.exports.vistador_gpu_frame(layout.height, cursorShown ? 1 : 0));
    if (!frame.changed) return false;
    this.upload(run, frame);
    this.render();
    return true;
  }

  upload(run, frame) {
    const gl = this.gl, buffer = run.memory().buffer;
    const put = (name, format, width, height, bytes) => {
      gl.activeTexture(gl.TEXTURE0 + TEXTURES.indexOf(name));
      gl.texImage2D(gl.TEXTURE_2D, 0, format === 'rgba' ? gl.RGBA8UI : gl.R8UI, width, height, 0,
                    format === 'rgba' ? gl.RGBA_INTEGER : gl.RED_INTEGER, gl.UNSIGNED_BYTE, bytes);
    };
    put('colours', 'rgba', 256, 1, new Uint8Array(buffer, frame.colours, 256 * 4));
    if (frame.graphics) {
      put('memory', 'red', 320, frame.rowsShown, new Uint8Array(buffer, frame.memory, 320 * frame.rowsShown));
    } else {
      put('text', 'red', 80, 25, new Uint8Array(buffer, frame.text, 80 * 25));
      if (this.fontRun !== run) {
        put('font', 'red', 16, 256, new Uint8Array(buffer, frame.font, 256 * 16));
        this.fontRun = run;
      }
    }
    this.frame = frame;
  }

  render() {
    const gl = this.gl, frame = this.frame, u = this.uniforms;
    if (frame === null) return;
    gl.viewport(0, 0, this.canvas.width, this.canvas.height);
    gl.uniform1i(u.width, this.canvas.width);
    gl.uniform1i(u.height, this.canvas.height);
    gl.uniform1i(u.composed, frame.composed ? 1 : 0);
    gl.uniform1i(u.graphics, frame.graphics || 0);
    gl.uniform1i(u.scanLinesPerRow, Math.max(1, frame.scanLinesPerRow || 1));
    gl.uniform1i(u.cursorShown, frame.cursorShown || 0);
    gl.uniform1i(u.cursorRow, frame.cursorRow || 0);
    gl.uniform1i(u.cursorColumn, frame.cursorColumn || 0);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  }

  // The canvas's pixels as RGBA bytes, top row first: the last frame drawn again
  // and read at once, before the browser takes the drawing away.
  read() {
    const gl = this.gl, {width, height} = this.canvas;
    this.render();
    const upward = new Uint8Array(width * height * 4), pixels = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, upward);
    for (let y = 0; y < height; y++)
      pixels.set(upward.subarray((height - 1 - y) * width * 4, (height - y) * width * 4), y * width * 4);
    return {width, height, pixels};
  }
}

// What vistador_gpu_frame answered, read where the module's interface says each
// field is.
export function readGpuFrame(run, at) {
  const fields = run.interface.gpuFrame;
  const view = new DataView(run.memory().buffer, at, fields.bytes);
  const frame = {};
  for (const name of ['changed', 'graphics', 'scanLinesPerRow', 'rowsShown', 'cursorColumn', 'cursorRow',
                      'cursorShown'])
    frame[name] = view.getInt32(fields[name], true);
  for (const name of ['memory', 'colours', 'text', 'font']) frame[name] = view.getUint32(fields[name], true);
  return frame;
}

// A renderer that is the processor itself: SwiftShader (Chromium's, where it has
// no GPU), Mesa's llvmpipe and softpipe. Where the browser does not name its
// renderer, it is taken as a GPU.
function rendersInSoftware(gl) {
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const renderer = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
  return /swiftshader|llvmpipe|softpipe|software/i.test(renderer);
}

function link(gl, vertexSource, fragmentSource) {
  const program = gl.createProgram();
  for (const [type, source] of [[gl.VERTEX_SHADER, vertexSource], [gl.FRAGMENT_SHADER, fragmentSource]]) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
    gl.attachShader(program, shader);
  }
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
  return program;
}
