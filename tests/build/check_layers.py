#!/usr/bin/env python3
"""Keeps the source tree's layers pointing one way (docs/ARCHITECTURE.md).

Checks every #include in src/, tools/, generators/, tests/ and bench/:
  - which folder may include which: the program only its own headers and the
    platform interface; the machine nothing above it; the shells the machine,
    the front end and the watcher; the tools the watcher, the machine, the host
    shell and the program as a value;
  - that every include is rooted (a path from src/ or from the repository's
    top), except the headers each target or shell supplies by include path,
    which carry the comment "// by include path";
  - that the program and its platform interface use only freestanding standard
    headers, as the DOS build has no other.

The layers below are the one statement of the rule: docs/ARCHITECTURE.md
carries them as the table that --table prints, and --check-table keeps it so.

  check_layers.py SOURCE_DIR          checks the tree; exit 1 and a list of problems
  check_layers.py --self-test         plants one include of each kind of fault and
                                      checks that each is caught
  check_layers.py --table             prints the layers as a Markdown table
  check_layers.py --check-table FILE  checks that FILE (docs/ARCHITECTURE.md) holds
                                      that table, and a table of the headers chosen
                                      by include path that names exactly those

Plain Python 3, no packages.
"""
import collections
import difflib
import os
import re
import sys

# The layers, top to bottom as docs/ARCHITECTURE.md draws them: each one's name
# in the checker's reports, its name in the document's table, and its folders.
LAYERS = [
    ("program", "the program", ["src/app/", "src/assets/", "src/display/", "src/keyboard/"]),
    ("platform", "the platform interface", ["src/platform/"]),
    ("dos target", "real DOS", ["src/targets/dos/"]),
    ("null target", "the null target", ["src/targets/null/"]),
    ("pc target", "the simulated PC's target", ["src/targets/pc/"]),
    ("machine", "the machine", ["src/machine/"]),
    ("watcher", "the watcher", ["src/watcher/"]),
    ("front end", "the front end", ["src/frontend/"]),
    ("host shell", "the host shell", ["src/shells/host/"]),
    ("window shell", "the window shell", ["src/shells/window/"]),
    ("page shell", "the page shell", ["src/shells/page/"]),
    ("tools", "the tools", ["tools/"]),
    ("generators", "the build-time generators", ["generators/"]),
    ("tests", "tests, benchmarks, fuzz targets", ["tests/", "bench/"]),
]
TESTS = "tests"  # the layer that may include anything

# Some headers of a layer that others may include without the rest of it.
Headers = collections.namedtuple("Headers", "title layer names")
# The program's entry, which each target calls (DOS's main) or hands over as a
# value (the simulated PC's).
PROGRAM_ENTRY = Headers("the program's entry", "program", ["app/program_flow.h", "app/program_state.h"])
# The program's published facts that the watcher reads: the intro's lines and the
# byte each frame writes last.
PROGRAM_FACTS = Headers("the program's published facts", "program",
                        ["app/messages.h", "display/zoom_frame.h"])
# What a shell or tool needs of the simulated PC's target: the program as a value.
PROGRAM_VALUE = Headers("the program as a value", "pc target", ["targets/pc/vistador_program.h"])
# What the page, which hosts the converter's module, needs of the converter: its
# plain C interface and the picture's size.
CONVERTER_INTERFACE = Headers("the converter's interface", "tools",
                              ["tools/convert/pipeline/vistador_convert.h",
                               "tools/convert/pipeline/square_picture.h"])
# What the page's recording module needs of the recorder: its session and its
# GIF made in memory.
RECORDER_GIF = Headers("the recorder's session and GIF", "tools",
                       ["tools/record/zoom_session.h", "tools/record/frame_picture.h",
                        "tools/record/gif_container.h", "tools/record/gif_in_memory.h"])

# For each layer but the tests, what it may include, in the table's order: whole
# layers by name (itself first), or Headers.
ALLOWED = {
    "program": ["program", "platform"],
    "platform": ["platform"],
    "dos target": ["dos target", "platform", PROGRAM_ENTRY],
    "null target": ["null target", "platform", PROGRAM_ENTRY],
    "pc target": ["pc target", "platform", "machine", PROGRAM_ENTRY],
    "machine": ["machine"],
    "watcher": ["watcher", "machine", PROGRAM_FACTS],
    "front end": ["front end", "machine"],
    "host shell": ["host shell", "machine"],
    "window shell": ["window shell", "front end", "host shell", "machine", "watcher", PROGRAM_VALUE],
    "page shell": ["page shell", "front end", "machine", "watcher", PROGRAM_VALUE, CONVERTER_INTERFACE,
                   RECORDER_GIF],
    "tools": ["tools", "machine", "watcher", "host shell", PROGRAM_VALUE],
    "generators": ["generators", "tools", "machine", "host shell"],
}

# Headers that a target or shell supplies by include path, each its own; any
# layer may include them, marked.
BY_INCLUDE_PATH = {
    "target/video_memory.h", "target/shared_byte.h", "target/zoom_rows.h",  # each target's
    "shell_lock.h",  # each shell's locks, for the machine
    "text_font.h",  # made by the build from a console font
}
FREESTANDING = {"cstdint", "cstddef", "atomic", "type_traits", "limits", "stdint.h", "stddef.h"}
FREESTANDING_LAYERS = {"program", "platform"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"](.*)$')


def layer_of(path):
    for layer, _, folders in LAYERS:
        if any(path.startswith(folder) for folder in folders):
            return layer
    return None


def header_layer(name, exists):
    """The layer of a rooted include: a path from src/, or from the top."""
    for candidate in ("src/" + name, name):
        if exists(candidate):
            return layer_of(candidate) or "other", candidate
    return None, None


def allowed(layer, target_layer, name):
    if layer == TESTS:
        return True
    for rule in ALLOWED.get(layer, ()):
        if rule == target_layer:
            return True
        if isinstance(rule, Headers) and rule.layer == target_layer and name in rule.names:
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
    for folder in ("src", "tools", "generators", "tests", "bench"):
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


TITLES = {layer: title for layer, title, _ in LAYERS}
LAYER_TABLE_HEAD = ["| layer | folder | may include |", "|---|---|---|"]
BY_INCLUDE_PATH_HEAD = "| header | who supplies it | why |"


def may_include(layer):
    """The table's words for what `layer` may include."""
    if layer == TESTS:
        return "anything"
    parts = []
    for rule in ALLOWED[layer]:
        if isinstance(rule, Headers):
            parts.append(f"{rule.title} ({', '.join(f'`{name}`' for name in rule.names)})")
        else:
            parts.append("itself" if rule == layer else TITLES[rule])
    words = ", ".join(parts)
    if layer in FREESTANDING_LAYERS:
        words += "; freestanding standard headers only"
    return words


def layer_table():
    """The layers as the Markdown table of docs/ARCHITECTURE.md, a line a row."""
    rows = list(LAYER_TABLE_HEAD)
    for layer, title, folders in LAYERS:
        places = ", ".join(f"`{folder.rstrip('/')}`" for folder in folders)
        rows.append(f"| {title} | {places} | {may_include(layer)} |")
    return rows


def table_from(lines, head):
    """The rows of the Markdown table that `head` begins, or [] when there is none."""
    if head not in lines:
        return []
    end = start = lines.index(head)
    while end < len(lines) and lines[end].startswith("|"):
        end += 1
    return lines[start:end]


def table_problems(name, lines):
    """How the document `lines` (called `name`) tells the layers otherwise than
    the checker: its layer table, its list of the headers chosen by include path."""
    found = []
    shown = table_from(lines, LAYER_TABLE_HEAD[0])
    if shown != layer_table():
        found.append(f"{name}: the layer table is not the checker's: put the output of "
                     "tests/build/check_layers.py --table in its place")
        found += difflib.unified_diff(shown, layer_table(), "the document's", "the checker's",
                                      lineterm="")
    named = set()
    for row in table_from(lines, BY_INCLUDE_PATH_HEAD)[2:]:
        header = re.match(r"\| `([^`]+)` \|", row)
        named.add(header.group(1) if header else row)
    if named != BY_INCLUDE_PATH:
        found.append(f"{name}: the table of headers chosen by include path names "
                     f"{', '.join(sorted(named)) or 'none'}; the checker allows "
                     f"{', '.join(sorted(BY_INCLUDE_PATH))}")
    return found


def check_table(path):
    with open(path, encoding="utf-8") as document:
        return table_problems(path, document.read().splitlines())


def self_test():
    """Each planted include must be caught, and the sound ones must pass."""
    headers = {"src/app/program_flow.h", "src/app/messages.h", "src/machine/pc.h",
               "src/platform/dos.h", "src/watcher/phase_watcher.h",
               "src/frontend/screen_tracker.h", "src/targets/pc/vistador_program.h",
               "src/display/view_window.h", "tools/common/output_file.h"}
    exists = lambda relative: relative in headers
    planted = [
        ("src/machine/interrupts.cpp", '#include "app/program_flow.h"'),  # machine up to the program
        ("src/machine/vga.cpp", '#include "platform/dos.h"'),  # machine up to the interface
        ("src/app/console.cpp", '#include "machine/pc.h"'),  # program down to the machine
        ("src/app/console.cpp", "#include <vector>"),  # a hosted header in the program
        ("src/frontend/screen_tracker.cpp", '#include "watcher/phase_watcher.h"'),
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
    # The document's tables: as the checker's, then with a row of each changed.
    header_rows = [BY_INCLUDE_PATH_HEAD, "|---|---|---|"] + [
        f"| `{name}` | who | why |" for name in sorted(BY_INCLUDE_PATH)]
    document = ["# Layers", ""] + layer_table() + ["", "Prose.", ""] + header_rows
    if table_problems("sound", document):
        failures.append("wrongly caught: the checker's own tables")
    moved = [row.replace("the machine, the watcher", "the watcher") for row in document]
    less = document[:-1]
    for name, planted_document in (("a changed layer row", moved), ("a header left out", less)):
        if not table_problems(name, planted_document):
            failures.append(f"not caught: {name} in the document's tables")
    for path, line in planted:
        if not problems_in(path, [line], exists):
            failures.append(f"not caught: {path}: {line}")
    for path, line in sound:
        for problem in problems_in(path, [line], exists):
            failures.append(f"wrongly caught: {problem}")
    return failures


def main():
    arguments = sys.argv[1:]
    if arguments == ["--self-test"]:
        failures = self_test()
        for failure in failures:
            print(failure)
        return 1 if failures else 0
    if arguments == ["--table"]:
        print("\n".join(layer_table()))
        return 0
    if len(arguments) == 2 and arguments[0] == "--check-table":
        found = check_table(arguments[1])
    elif len(arguments) == 1 and not arguments[0].startswith("--"):
        found = check_tree(arguments[0])
    else:
        print(__doc__.strip(), file=sys.stderr)
        return os.EX_USAGE
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
