#!/usr/bin/env python3
"""Keeps the source tree's layers pointing one way (docs/ARCHITECTURE.md).

Checks every #include in src/, tools/, tests/ and bench/:
  - which folder may include which: the program only its own headers and the
    platform interface; the machine nothing above it; the shells the machine,
    its devices and the watcher; the tools the watcher, the machine and the
    program as a value;
  - that every include is rooted (a path from src/ or from the repository's
    top), except the headers each target or shell supplies by include path,
    which carry the comment "// by include path";
  - that the program and its platform interface use only freestanding standard
    headers, as the DOS build has no other.

  check_layers.py SOURCE_DIR     checks the tree; exit 1 and a list of problems
  check_layers.py --self-test    plants one include of each kind of fault and
                                 checks that each is caught

Plain Python 3, no packages.
"""
import os
import re
import sys

# Layers by the folder a file is in; the first prefix that matches wins.
LAYERS = [
    ("src/app/", "program"),
    ("src/assets/", "program"),
    ("src/display/", "program"),
    ("src/keyboard/", "program"),
    ("src/platform/", "platform"),
    ("src/targets/dos/", "dos target"),
    ("src/targets/null/", "null target"),
    ("src/targets/pc/", "pc target"),
    ("src/machine/", "machine"),
    ("src/watcher/", "watcher"),
    ("src/shells/devices/", "devices"),
    ("src/shells/host/", "host shell"),
    ("src/shells/window/", "window shell"),
    ("src/shells/page/", "page shell"),
    ("tools/", "tools"),
    ("tests/", "tests"),
    ("bench/", "tests"),
]

# The program's entry, which each target calls (DOS's main) or hands over as a
# value (the simulated PC's).
PROGRAM_ENTRY = {"app/program_flow.h", "app/program_state.h"}
# The program's published facts that the watcher reads: the intro's lines and the
# byte each frame writes last.
PROGRAM_FACTS = {"app/messages.h", "display/zoom_frame.h"}
# What a shell or tool needs of the simulated PC's target: the program as a value.
PROGRAM_VALUE = {"targets/pc/vistador_program.h"}

# For each layer, the layers whose headers it may include; a set of header
# names allows just those headers of a layer.
ALLOWED = {
    "program": {"program", "platform"},
    "platform": {"platform"},
    "dos target": {"dos target", "platform", ("program", frozenset(PROGRAM_ENTRY))},
    "null target": {"null target", "platform", ("program", frozenset(PROGRAM_ENTRY))},
    "pc target": {"pc target", "platform", "machine", ("program", frozenset(PROGRAM_ENTRY))},
    "machine": {"machine"},
    "watcher": {"watcher", "machine", ("program", frozenset(PROGRAM_FACTS))},
    "devices": {"devices", "machine"},
    "host shell": {"host shell", "machine"},
    "window shell": {"window shell", "devices", "host shell", "machine", "watcher",
                     ("pc target", frozenset(PROGRAM_VALUE))},
    "page shell": {"page shell", "devices", "machine", "watcher",
                   ("pc target", frozenset(PROGRAM_VALUE))},
    "tools": {"tools", "machine", "watcher", "host shell", ("pc target", frozenset(PROGRAM_VALUE))},
}

# Headers that a target or shell supplies by include path, each its own.
BY_INCLUDE_PATH = {
    "target/video_memory.h", "target/shared_byte.h", "target/zoom_rows.h",  # each target's
    "shell_lock.h",  # each shell's locks, for the machine
    "text_font.h",  # made by the build from a console font
}
FREESTANDING = {"cstdint", "cstddef", "atomic", "type_traits", "limits", "stdint.h", "stddef.h"}
FREESTANDING_LAYERS = {"program", "platform"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"](.*)$')


def layer_of(path):
    for prefix, layer in LAYERS:
        if path.startswith(prefix):
            return layer
    return None


def header_layer(name, exists):
    """The layer of a rooted include: a path from src/, or from the top."""
    for candidate in ("src/" + name, name):
        if exists(candidate):
            return layer_of(candidate) or "other", candidate
    return None, None


def allowed(layer, target_layer, name):
    if layer == "tests":
        return True  # tests, benchmarks and fuzz targets may reach any layer
    for rule in ALLOWED.get(layer, ()):
        if rule == target_layer:
            return True
        if isinstance(rule, tuple) and rule[0] == target_layer and name in rule[1]:
            return True
    return False


def problems_in(path, lines, exists):
    """The rule broken by each include of the file at `path` (relative to the top)."""
    layer = layer_of(path)
    if layer is None:
        return []
    found = []
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        kind, name, rest = match.groups()
        where = f"{path}:{number}: #include {kind}{name}{'>' if kind == '<' else kind}"
        if kind == "<":
            if layer in FREESTANDING_LAYERS and name not in FREESTANDING:
                found.append(f"{where}: a hosted header in the {layer}")
            continue
        if "by include path" in rest:
            if name not in BY_INCLUDE_PATH:
                found.append(f"{where}: not one of the headers chosen by include path")
            continue
        if name in BY_INCLUDE_PATH:
            found.append(f'{where}: chosen by include path: mark it "// by include path"')
            continue
        target_layer, _ = header_layer(name, exists)
        if target_layer is None:
            found.append(f"{where}: not rooted (a path from src/ or from the top)")
        elif not allowed(layer, target_layer, name):
            found.append(f"{where}: the {layer} may not include the {target_layer}")
    return found


def source_files(top):
    for folder in ("src", "tools", "tests", "bench"):
        for directory, _, names in os.walk(os.path.join(top, folder)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp", ".S")) or (folder == "src" and "." not in name):
                    full = os.path.join(directory, name)
                    yield os.path.relpath(full, top).replace(os.sep, "/"), full


def check_tree(top):
    exists = lambda relative: os.path.isfile(os.path.join(top, relative))
    found = []
    for relative, full in source_files(top):
        with open(full, encoding="utf-8", errors="replace") as source:
            found += problems_in(relative, source.read().splitlines(), exists)
    return found


def self_test():
    """Each planted include must be caught, and the sound ones must pass."""
    headers = {"src/app/program_flow.h", "src/app/messages.h", "src/machine/pc.h",
               "src/platform/dos.h", "src/watcher/phase_watcher.h",
               "src/shells/devices/screen_tracker.h", "src/targets/pc/vistador_program.h",
               "src/display/view_window.h", "tools/common/output_file.h"}
    exists = lambda relative: relative in headers
    planted = [
        ("src/machine/interrupts.cpp", '#include "app/program_flow.h"'),  # machine up to the program
        ("src/machine/vga.cpp", '#include "platform/dos.h"'),  # machine up to the interface
        ("src/app/console.cpp", '#include "machine/pc.h"'),  # program down to the machine
        ("src/app/console.cpp", "#include <vector>"),  # a hosted header in the program
        ("src/shells/devices/screen_tracker.cpp", '#include "watcher/phase_watcher.h"'),
        ("src/shells/page/page_exports.cpp", '#include "app/program_flow.h"'),
        ("tools/record/zoom_session.cpp", '#include "display/view_window.h"'),
        ("src/watcher/phase_watcher.cpp", '#include "display/view_window.h"'),
        ("src/machine/ports.cpp", '#include "pc.h"'),  # not rooted
        ("src/machine/machine_shell.h", '#include "shell_lock.h"'),  # by include path, unmarked
        ("src/app/console.cpp", '#include "app/console.h"  // by include path'),  # wrongly marked
    ]
    sound = [
        ("src/machine/vga.cpp", '#include "machine/pc.h"'),
        ("src/machine/machine_shell.h", '#include "shell_lock.h"  // by include path: the shell\'s'),
        ("src/targets/pc/vistador_program.cpp", '#include "app/program_flow.h"'),
        ("src/watcher/phase_watcher.cpp", '#include "app/messages.h"'),
        ("src/shells/page/page_exports.cpp", '#include "targets/pc/vistador_program.h"'),
        ("tools/record/zoom_session.cpp", '#include "watcher/phase_watcher.h"'),
        ("tools/record/zoom_session.cpp", '#include "tools/common/output_file.h"'),
        ("src/app/console.cpp", "#include <cstdint>"),
    ]
    failures = []
    for path, line in planted:
        if not problems_in(path, [line], exists):
            failures.append(f"not caught: {path}: {line}")
    for path, line in sound:
        for problem in problems_in(path, [line], exists):
            failures.append(f"wrongly caught: {problem}")
    return failures


def main():
    if sys.argv[1:] == ["--self-test"]:
        failures = self_test()
        for failure in failures:
            print(failure)
        return 1 if failures else 0
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 64
    found = check_tree(sys.argv[1])
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
