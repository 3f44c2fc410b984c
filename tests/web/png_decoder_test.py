#!/usr/bin/python3
"""The page's PNG decoder against the command line's, on PNGs of every kind,
whole and damaged (png_corpus.py): each PNG is refused by both, with the
command line's words, or gives both the very same pair. The page's side runs in
Node (page_decoder.mjs) on the site's own scripts and converter module.

  png_decoder_test.py --site DIR --convert vistador-convert [--node node]
"""

import sys

sys.dont_write_bytecode = True

import argparse
import base64
import concurrent.futures
import json
import os
import shutil
import subprocess
import tempfile
import unittest

import png_corpus

options = None
DAMAGED = 'a damaged or cut-short PNG image'


def command_line(path):
    """(the command line's pair, or None; its words on standard error)."""
    out = path[:-len('.png')] + '-cli'
    done = subprocess.run([options.convert, '--force', path, out], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=120)
    if done.returncode != 0:
        return None, done.stderr.decode()
    with open(out + '.vga', 'rb') as vga, open(out + '.pal', 'rb') as pal:
        return (vga.read(), pal.read()), ''


def page(folder, paths):
    """{name: (the page's pair, or None; its message)} from Node."""
    modules = os.path.join(folder, 'modules')
    os.makedirs(modules)
    for name in os.listdir(options.site):
        if name.endswith('.js'):
            shutil.copy(os.path.join(options.site, name), modules)
    # The site's scripts are ES modules: so Node must read them.
    with open(os.path.join(modules, 'package.json'), 'w') as file:
        json.dump({'type': 'module'}, file)
    done = subprocess.run([options.node, os.path.join(os.path.dirname(__file__), 'page_decoder.mjs'), modules,
                           os.path.join(options.site, 'vistador-convert.wasm'), *paths],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240)
    if done.returncode != 0:
        raise AssertionError(f'node ended with status {done.returncode}: {done.stderr.decode()}')
    answers = {}
    for line in done.stdout.decode().splitlines():
        answer = json.loads(line)
        pair = None if 'refused' in answer else (base64.b64decode(answer['vga']), base64.b64decode(answer['pal']))
        answers[answer['name']] = (pair, answer.get('refused', ''))
    return answers


class PngDecoderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='vistador-png-test-')
        cls.cases = png_corpus.all_cases()
        paths = []
        for name, data, _ in cls.cases:
            paths.append(os.path.join(cls.folder, name + '.png'))
            with open(paths[-1], 'wb') as file:
                file.write(data)
        with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
            cls.cli = dict(zip([name for name, _, _ in cls.cases], pool.map(command_line, paths)))
        cls.page = page(cls.folder, paths)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_every_png_is_refused_by_both_or_gives_both_the_same_pair(self):
        for name, _, verdict in self.cases:
            with self.subTest(name):
                (cli_pair, cli_words), (page_pair, page_words) = self.cli[name], self.page[name + '.png']
                if verdict == 'bound':
                    self.assertIsNotNone(cli_pair, f'the command line refuses it too: {cli_words}')
                    self.assertIn(f'The page refuses {name}.png: ', page_words)
                elif cli_pair is None:
                    self.assertIsNone(page_pair,
                                      f'the command line refuses it ({cli_words.strip()}), the page takes it')
                    if DAMAGED in cli_words:
                        self.assertIn(DAMAGED, page_words)
                else:
                    self.assertIsNotNone(page_pair, f'the command line takes it, the page says: {page_words}')
                    # Not assertEqual: a diff of two pairs' bytes takes minutes and says nothing.
                    self.assertTrue(page_pair == cli_pair, 'the page\'s pair is not the command line\'s')

    def test_the_corpus_has_both_kinds(self):
        # A decoder that refused everything, or took everything, would not pass unseen.
        taken = sum(pair is not None for pair, _ in self.cli.values())
        self.assertGreater(taken, 60)
        self.assertGreater(len(self.cli) - taken, 40)


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--convert', required=True)
    parser.add_argument('--node', default='node')
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == '__main__':
    main()
