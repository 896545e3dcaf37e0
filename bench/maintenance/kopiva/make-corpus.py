# The backup benchmark's folder: about 200 MB in 6,200 files spread over folders 0 .. 49, half
# of them texts like a system's headers (small, words and punctuation in lines) and half binary
# like its shared libraries (larger: runs of random bytes, zeros and text tables), always the
# same names and bytes (fixed seed). Every file is written now, so all are of today.
# Usage: make-corpus.py FOLDER [BYTES]
import math, os, random, sys

out = sys.argv[1]
limit = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000_000
rng = random.Random(45)

words = ('int char void const struct typedef unsigned long static inline return define include '
         'ifdef endif size_t uint32_t buffer length count flags handle result value index offset '
         'errno status mode file path name data type error state table entry block').split()
punct = [' ', ' ', ' ', ', ', '; ', '(', ') ', ' * ', ' = ', '\n', '\n    ', '\n#']


def text_pool(size):
    parts, n = [], 0
    while n < size:
        piece = rng.choice(words) + rng.choice(punct)
        parts.append(piece)
        n += len(piece)
    return ''.join(parts).encode('ascii')


pool = text_pool(4 << 20)


def text_file(size):
    start = rng.randrange(0, len(pool) - size) if size < len(pool) else 0
    return pool[start:start + size]


def binary_file(size):
    parts, n = [], 0
    while n < size:
        kind = rng.random()
        length = min(size - n, int(rng.expovariate(1 / 4096)) + 16)
        if kind < 0.55:
            parts.append(rng.randbytes(length))
        elif kind < 0.8:
            parts.append(bytes(length))
        else:
            parts.append(text_file(length))
        n += length
    return b''.join(parts)


os.makedirs(out, exist_ok=True)
total = files = 0
while total < limit - 100_000:
    files += 1
    binary = files % 2 == 0
    # Sizes spread as a system's are: most files small, a few of several megabytes.
    size = int(math.exp(rng.gauss(9.95, 1.4) if binary else rng.gauss(8.6, 1.1)))
    size = max(1, min(size, 8 << 20, limit - total))
    folder = os.path.join(out, str(files % 50))
    os.makedirs(folder, exist_ok=True)
    name = f'{files}-lib{rng.choice(words)}.so.{files % 7}' if binary else f'{files}-{rng.choice(words)}.h'
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(binary_file(size) if binary else text_file(size))
    total += size
print(f'{files} files, {total} bytes')
