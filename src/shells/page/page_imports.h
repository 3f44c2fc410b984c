// What the page's script gives the program's module (import module "page").
// pause and halt go back to the browser and come back later with the program's
// stack as it was; leave never comes back.
#pragma once

#include <cstdint>

#define PAGE_IMPORT(name) __attribute__((import_module("page"), import_name(name)))

extern "C" {
// Milliseconds on the page's monotonic clock.
PAGE_IMPORT("now") double pageNow();
// Comes back once this many milliseconds have passed (later while the page is
// hidden).
PAGE_IMPORT("pause") void pagePause(double milliseconds);
// Comes back once a key was delivered, or the page wants the program to quit.
PAGE_IMPORT("halt") void pageHalt();
// Comes back once the page lets the program go on (a test's frozen frame).
PAGE_IMPORT("freeze") void pageFreeze(uint32_t frame);
// Ends the program's run: the page takes its status and throws the run away.
[[noreturn]] PAGE_IMPORT("leave") void pageLeave(int status);
}
