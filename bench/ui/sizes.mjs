// Brotli size of every file of an interface build (quality 11, as the desktop program embeds it).
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

const referenceTotal = 283_730;
const budget = 185_000;
const dist = process.argv[2];

function files(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? files(join(dir, entry.name)) : [join(dir, entry.name)],
  );
}

const rows = files(dist)
  .map((file) => {
    const plain = readFileSync(file);
    const compressed = brotliCompressSync(plain, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: 11,
        [constants.BROTLI_PARAM_LGWIN]: 24,
        [constants.BROTLI_PARAM_SIZE_HINT]: plain.length,
      },
    });
    return { path: `/${relative(dist, file)}`, plain: plain.length, compressed: compressed.length };
  })
  .sort((a, b) => b.compressed - a.compressed);

const total = rows.reduce((sum, row) => sum + row.compressed, 0);
const plainTotal = rows.reduce((sum, row) => sum + row.plain, 0);
console.log(`interface build: ${rows.length} files`);
for (const row of rows) {
  console.log(`  ${String(row.compressed).padStart(8)} ${String(row.plain).padStart(9)}  ${row.path}`);
}
console.log(`  ${String(total).padStart(8)} ${String(plainTotal).padStart(9)}  total (brotli, plain)`);
console.log(
  `brotli total ${total} B vs reference ${referenceTotal} B: ${(total / referenceTotal).toFixed(3)}x; budget ${budget} B: ${total < budget ? 'within' : 'OVER'}`,
);
