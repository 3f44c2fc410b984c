// What the page's recording worker gives the recording's module (import module
// "page"): leave never comes back, progress does at once, clip_frame once the
// worker took the frame.
#pragma once

#include <cstdint>

#define PAGE_IMPORT(name) __attribute__((import_module("page"), import_name(name)))

extern "C" {
// Ends the program's run: the worker takes its status and asks for the GIF.
[[noreturn]] PAGE_IMPORT("leave") void pageLeave(int status);
// Another frame went into the GIF: `saved` of them so far.
PAGE_IMPORT("progress") void pageProgress(uint32_t saved);
// Frame `index` (0 for the first) of a clip, width x height, as 4:2:0 YUV
// planes at `planes`: the worker encodes it, and may hold the program until
// its encoder has room.
PAGE_IMPORT("clip_frame")
void pageClipFrame(const uint8_t* planes, int width, int height, uint32_t index);
}
