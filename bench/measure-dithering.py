#!/usr/bin/python3
"""Mean CIEDE2000 of vistador-convert's two modes against pngquant's, on the colour
photographs of python3-skimage's sample data, as the VGA shows them.

Each photograph's centred square is brought to 128 x 128 (by ImageMagick, so that
both quantisers get the same pixels; vistador-convert keeps a 128 x 128 image's
pixels as they are), then quantised to 256 colours by each. pngquant's palette is
8-bit: its colours are rounded to the DAC's 6-bit levels, as they would be on the
VGA. Prints one row a photograph and the means.

  bench/measure-dithering.py [BUILD]
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image
from skimage.color import deltaE_ciede2000, rgb2lab

DATA = "/usr/lib/python3/dist-packages/skimage/data"
PHOTOGRAPHS = ["astronaut.png", "chelsea.png", "coffee.png", "hubble_deep_field.jpg", "ihc.png",
               "motorcycle_left.png", "motorcycle_right.png", "retina.jpg", "rocket.jpg"]

SHOWN = np.array([(level << 2) | (level >> 4) for level in range(64)], dtype=np.float64)


def on_dac(rgb):
    """8-bit colours as the DAC shows them: each channel on the nearest level."""
    nearest = np.abs(rgb[..., None].astype(np.float64) - SHOWN).argmin(axis=-1)
    return SHOWN[nearest]


def mean_delta(reference, shown):
    return float(deltaE_ciede2000(rgb2lab(reference / 255.0), rgb2lab(shown / 255.0)).mean())


def vistador(convert, square, work, dither):
    base = os.path.join(work, "pic")
    subprocess.run([convert, square, base, "--force", "--quiet", "--dither", dither], check=True,
                   stdout=subprocess.DEVNULL)
    pixels = np.frombuffer(open(base + ".vga", "rb").read()[4:], dtype=np.uint8)
    levels = np.frombuffer(open(base + ".pal", "rb").read(), dtype=np.uint8).reshape(256, 3)
    return SHOWN[levels[pixels]].reshape(128, 128, 3)


def pngquant(square, work, dither):
    out = os.path.join(work, "quant.png")
    subprocess.run(["pngquant", "256", "--speed", "1", "--force", "--output", out, square]
                   + ([] if dither else ["--nofs"]), check=True)
    return on_dac(np.asarray(Image.open(out).convert("RGB")))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/dev"
    convert = os.path.join(build, "vistador-convert")
    modes = [("vistador none", lambda s, w: vistador(convert, s, w, "none")),
             ("vistador floyd-steinberg", lambda s, w: vistador(convert, s, w, "floyd-steinberg")),
             ("pngquant --nofs", lambda s, w: pngquant(s, w, False)),
             ("pngquant (dithered)", lambda s, w: pngquant(s, w, True))]
    print("%-22s" % "photograph" + "".join("%26s" % name for name, _ in modes))
    totals = np.zeros(len(modes))
    with tempfile.TemporaryDirectory() as work:
        for name in PHOTOGRAPHS:
            photo = Image.open(os.path.join(DATA, name)).convert("RGB")
            side = min(photo.size)
            left, top = (photo.width - side) // 2, (photo.height - side) // 2
            square = os.path.join(work, "square.png")
            photo.crop((left, top, left + side, top + side)).save(square)
            subprocess.run(["convert", square, "-colorspace", "RGB", "-filter", "Lanczos",
                            "-resize", "128x128!", "-colorspace", "sRGB", "-depth", "8",
                            "PNG24:" + square], check=True)
            reference = np.asarray(Image.open(square).convert("RGB")).astype(np.float64)
            row = [mean_delta(reference, quantise(square, work)) for _, quantise in modes]
            totals += row
            print("%-22s" % name + "".join("%26.3f" % value for value in row))
    print("%-22s" % "mean" + "".join("%26.3f" % value for value in totals / len(PHOTOGRAPHS)))


if __name__ == "__main__":
    main()
