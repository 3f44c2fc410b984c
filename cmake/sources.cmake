# The sources every target shares, listed once: a new file of the program, the
# simulated PC or the converter's pipeline reaches the host, DOS and the page by
# one edit here. Paths are relative to the top of the repository.

# The program: plain freestanding C++ that every target compiles unchanged.
set(VISTADOR_PROGRAM_SOURCES
  src/app/console.cpp
  src/app/file_exists.cpp
  src/app/io_stop.cpp
  src/app/messages.cpp
  src/app/program_flow.cpp
  src/app/program_state.cpp
  src/app/runtime_error_report.cpp
  src/app/short_string.cpp
  src/assets/image_file.cpp
  src/assets/loop_counters.cpp
  src/assets/palette_file.cpp
  src/assets/preview.cpp
  src/assets/texture_buffer.cpp
  src/display/view_window.cpp
  src/display/zoom_renderer.cpp
  src/keyboard/keyboard_hook.cpp)

# The simulated PC's machine (src/machine): the window's, the recorder's and the
# page's alike; each shell adds its own threads, waits and exit.
set(VISTADOR_MACHINE_SOURCES
  src/machine/bus.cpp
  src/machine/dos_console.cpp
  src/machine/dos_errors.cpp
  src/machine/dos_files.cpp
  src/machine/events.cpp
  src/machine/interrupts.cpp
  src/machine/ports.cpp
  src/machine/processor_clock.cpp
  src/machine/program_runner.cpp
  src/machine/text_screen.cpp
  src/machine/vga.cpp)

# The program's platform on the simulated PC (src/targets/pc), and the program as
# a value the shells hand to the machine.
set(VISTADOR_PC_PLATFORM_SOURCES
  src/targets/pc/bios_video.cpp
  src/targets/pc/dos_services.cpp
  src/targets/pc/processor_ports.cpp
  src/targets/pc/zoom_rows.cpp)
set(VISTADOR_PC_PROGRAM_SOURCES src/targets/pc/vistador_program.cpp)
set(VISTADOR_WATCHER_SOURCES src/watcher/phase_watcher.cpp)

# The PC's monitor and keyboard that the window and the page share.
set(VISTADOR_FRONTEND_SOURCES
  src/frontend/keyboard_keys.cpp
  src/frontend/monitor_picture.cpp
  src/frontend/screen_tracker.cpp)

# The recorder's session and its GIF without giflib: the host's recorder (with
# its giflib file beside them) and the page's module that saves a GIF.
set(VISTADOR_RECORDER_GIF_SOURCES
  tools/record/frame_picture.cpp
  tools/record/gif_colours.cpp
  tools/record/gif_container.cpp
  tools/record/gif_frame.cpp
  tools/record/gif_image.cpp
  tools/record/gif_in_memory.cpp
  tools/record/gif_lzw.cpp
  tools/record/zoom_session.cpp)

# The converter's work after decoding: plain standard C++, the same bits on every
# target (no fused multiply-adds: -ffp-contract=off).
set(VISTADOR_CONVERTER_PIPELINE_SOURCES
  tools/convert/pipeline/convert_pixels.cpp
  tools/convert/pipeline/dac_quantiser.cpp
  tools/convert/pipeline/light.cpp
  tools/convert/pipeline/picture_files.cpp
  tools/convert/pipeline/seamless_tile.cpp
  tools/convert/pipeline/square_picture.cpp)
set(VISTADOR_CONVERTER_PIPELINE_FLAGS -ffp-contract=off)

# What the program is compiled with on every target, besides the target's own.
set(VISTADOR_PROGRAM_FLAGS -ffreestanding -fno-exceptions -fno-rtti)

# Every target's warnings: all of them, as errors.
set(VISTADOR_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Werror)

# Each list as absolute paths, for the folders that use them.
foreach(list VISTADOR_PROGRAM_SOURCES VISTADOR_MACHINE_SOURCES VISTADOR_PC_PLATFORM_SOURCES
             VISTADOR_PC_PROGRAM_SOURCES VISTADOR_WATCHER_SOURCES VISTADOR_FRONTEND_SOURCES
             VISTADOR_RECORDER_GIF_SOURCES VISTADOR_CONVERTER_PIPELINE_SOURCES)
  list(TRANSFORM ${list} PREPEND ${PROJECT_SOURCE_DIR}/)
endforeach()

# The program as a library for one target (STATIC, or OBJECT where every object
# must reach the link): its sources, with that target's own headers (display
# memory, shared bytes, zoom rows) from `target_folder`.
function(vistador_program_library name type target_folder)
  add_library(${name} ${type} ${VISTADOR_PROGRAM_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${target_folder})
  target_compile_options(${name} PRIVATE ${VISTADOR_PROGRAM_FLAGS})
endfunction()
