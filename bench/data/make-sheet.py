# The sheet the grid benchmarks load: 100,000 rows x 8 columns (or the count given), tab-separated,
# CR LF, Windows-1252, always the same rows (fixed seed). Usage: make-sheet.py FILE [ROWS]
import random, sys
rng = random.Random(7)
words = ['Válvula', 'Bomba', 'Motor', 'Nível', 'Pressão', 'Temperatura', 'Vazão', 'Alarme']
with open(sys.argv[1], 'wb') as f:
    for i in range(int(sys.argv[2]) if len(sys.argv) > 2 else 100000):
        row = [f'TAG{i:06d}', rng.choice(words), f'{rng.uniform(-1000, 1000):.3f}', str(rng.randrange(1, 33)),
               '5 - Double', f'CANAL{rng.randrange(1, 9)}', 'quarvel', f'{rng.randrange(1000, 9999)}']
        f.write(('\t'.join(row) + '\r\n').encode('cp1252'))
