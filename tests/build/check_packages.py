#!/usr/bin/python3
"""Every Python module a script of the project imports comes from the standard
library, from the project itself, or from a Debian package that a package list in
scripts/packages/ names with it, as `python3-pil   # python: PIL`.

A script under tests/ runs in `make test`, so its packages must be in a list that
`make test` installs (scripts/packages/*.txt); a measuring script's may be in
scripts/packages/measure/ too, which only its own command installs.

    check_packages.py SOURCE_DIR
"""
import ast
import os
import re
import sys

SKIPPED_FOLDERS = {'.git', 'build', 'node_modules'}


def package_lists(root):
    """{list path relative to scripts/packages: {module: package}}"""
    folder = os.path.join(root, 'scripts', 'packages')
    lists = {}
    for here, _, names in os.walk(folder):
        for name in sorted(names):
            if not name.endswith('.txt'):
                continue
            path = os.path.join(here, name)
            modules = {}
            with open(path, encoding='utf-8') as f:
                for line in f:
                    found = re.match(r'\s*(\S+)\s*#\s*python:\s*(.+)$', line)
                    if found:
                        for module in found.group(2).split(','):
                            modules[module.strip()] = found.group(1)
            lists[os.path.relpath(path, folder)] = modules
    return lists


def python_scripts(root):
    for here, folders, names in os.walk(root):
        folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS)
        for name in sorted(names):
            if name.endswith('.py'):
                yield os.path.join(here, name)


def imported_modules(path):
    with open(path, encoding='utf-8') as f:
        tree = ast.parse(f.read(), path)
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            for alias in node.names:
                yield alias.name.split('.')[0], node.lineno
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
            yield node.module.split('.')[0], node.lineno


def problems(root):
    lists = package_lists(root)
    scripts = list(python_scripts(root))
    own = {os.path.splitext(os.path.basename(p))[0] for p in scripts}
    for path in scripts:
        shown = os.path.relpath(path, root)
        in_tests = shown.startswith('tests' + os.sep)
        for module, line in imported_modules(path):
            if module in sys.stdlib_module_names or module in own:
                continue
            where = [name for name, modules in lists.items() if module in modules
                     and (not in_tests or os.sep not in name)]
            if not where:
                needed = 'a list make test installs' if in_tests else 'a package list'
                yield (f'{shown}:{line}: imports {module}, which no package in {needed} '
                       f'names (scripts/packages/*.txt: "PACKAGE  # python: {module}")')


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 64
    found = list(problems(sys.argv[1]))
    for problem in found:
        print(problem, file=sys.stderr)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
