#!/usr/bin/python3
"""Every commit since this check came in has a subject of at most 72 characters,
and a blank line between its subject and its body, as docs/HACKING.md asks.
Outside a git checkout there is nothing to check.

    check_commit_subjects.py SOURCE_DIR
"""
import subprocess
import sys

LONGEST = 72
ME = 'tests/build/check_commit_subjects.py'


def git(root, *arguments):
    return subprocess.run(['git', '-C', root, *arguments], capture_output=True, text=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 64
    root = sys.argv[1]
    if git(root, 'rev-parse', '--git-dir').returncode != 0:
        return 0
    # From the commit that brought this check in (all of them in a shallow clone
    # that does not reach it).
    added = git(root, 'log', '--follow', '--diff-filter=A', '--format=%H', '--', ME).stdout.split()
    since = [f'{added[-1]}^..HEAD'] if added and git(root, 'rev-parse', '-q', '--verify',
                                                      f'{added[-1]}^').returncode == 0 else ['HEAD']
    log = git(root, 'log', '--format=%h%x00%B%x01', *since).stdout
    problems = []
    for entry in filter(None, (e.strip('\n') for e in log.split('\x01'))):
        commit, message = entry.split('\x00', 1)
        lines = message.split('\n')
        if len(lines[0]) > LONGEST:
            problems.append(f'{commit}: the subject has {len(lines[0])} characters (at most {LONGEST}): {lines[0]}')
        if len(lines) > 1 and lines[1].strip():
            problems.append(f'{commit}: no blank line between the subject and the body')
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
