// What the page's recording worker gives the recording's module (import module
// "page"): leave never comes back, progress does at once.
#pragma once

#include <cstdint>

#define PAGE_IMPORT(name) __attribute__((import_module("page"), import_name(name)))

extern "C" {
// Ends the program's run: the worker takes its status and asks for the GIF.
[[noreturn]] PAGE_IMPORT("leave") void pageLeave(int status);
// Another frame went into the GIF: `saved` of them so far.
PAGE_IMPORT("progress") void pageProgress(uint32_t saved);
}
