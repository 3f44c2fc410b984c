"""Sites as a server holds them while they change: a copy of the built site, a
later build of it (a file changed, its service worker stamped again as the
build stamps it), and a deploy that copies a build's files one at a time."""

import hashlib
import os
import re
import shutil

FILE_HASH = re.compile(r"'([^']+)': '([0-9a-f]{64})'")
BUILD = re.compile(r"const BUILD = '([0-9a-f]{16})'")


def copy_site(site, folder):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(site, folder)
    return folder


def stamp(folder):
    """Each file's SHA-256 in the folder's sw.js made afresh, and the build's
    hash of them all, as stamp_service_worker.cmake makes them."""
    path = os.path.join(folder, 'sw.js')
    with open(path) as file:
        worker = file.read()
    names = [name for name, _ in FILE_HASH.findall(worker)]
    hashes = {}
    for name in names:
        with open(os.path.join(folder, name), 'rb') as file:
            hashes[name] = hashlib.sha256(file.read()).hexdigest()
    worker = FILE_HASH.sub(lambda m: f"'{m.group(1)}': '{hashes[m.group(1)]}'", worker)
    build = hashlib.sha256(''.join(f'{hashes[name]} {name}\n' for name in names).encode()).hexdigest()[:16]
    worker = BUILD.sub(f"const BUILD = '{build}'", worker)
    with open(path, 'w') as file:
        file.write(worker)
    return build


def build_of(folder):
    with open(os.path.join(folder, 'sw.js')) as file:
        return BUILD.search(file.read()).group(1)


def later_build(site, folder, mark):
    """A copy of the site with `mark` added to its style sheet, stamped: a new
    build. Its build's hash."""
    copy_site(site, folder)
    with open(os.path.join(folder, 'vistador.css'), 'a') as file:
        file.write(f'\n/* {mark} */\n')
    return stamp(folder)


def deploy_in_name_order(build, served, after_each=lambda name: None):
    """Copies the build's files over the served folder's one at a time, in the
    order of their names (as a plain copy goes), `after_each(name)` after each."""
    for name in sorted(os.listdir(build)):
        shutil.copy(os.path.join(build, name), os.path.join(served, name))
        after_each(name)
