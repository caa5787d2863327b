// Checks that a build holds the page's fixed set of files: the page, its icon and one unused image
// at the root; the main script, the style sheet and four preloaded library scripts; and the two
// scripts that load only when first needed.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const dist = process.argv[2] ?? 'dist';
const root = readdirSync(dist).filter((name) => name !== 'assets').sort();
const assets = readdirSync(join(dist, 'assets')).sort();
const page = readFileSync(join(dist, 'index.html'), 'utf8');
const problems = [];
const expect = (ok, what) => ok || problems.push(what);

const scripts = assets.filter((name) => name.endsWith('.js'));
const styles = assets.filter((name) => name.endsWith('.css'));
const mains = [...page.matchAll(/<script type="module"[^>]* src="\/assets\/([^"]+)"/g)].map((m) => m[1]);
const preloads = [...page.matchAll(/rel="modulepreload"[^>]* href="\/assets\/([^"]+)"/g)].map((m) => m[1]);
const lazy = scripts.filter((name) => !mains.includes(name) && !preloads.includes(name));

expect(root.length === 3 && root.includes('index.html') && root.filter((n) => n.endsWith('.svg')).length === 2,
  `root: index.html and two images, found ${root.join(', ')}`);
expect(page.includes('<link rel="icon" type="image/svg+xml" href="/favicon.svg"'), 'the page links its icon');
expect(styles.length === 1 && page.includes(`href="/assets/${styles[0]}"`), `one linked style sheet, found ${styles.join(', ')}`);
expect(mains.length === 1, `one main module script, found ${mains.join(', ')}`);
expect(preloads.length === 4, `four preloaded library scripts, found ${preloads.join(', ')}`);
expect(scripts.length === 7, `seven scripts, found ${scripts.join(', ')}`);
expect(lazy.length === 2 && lazy.some((n) => n.startsWith('fs-plugin-api-')) && lazy.some((n) => n.startsWith('web-')),
  `two lazily loaded scripts (file-system functions, network status), found ${lazy.join(', ')}`);
expect(preloads.some((n) => n.startsWith('client-')), 'the service client is a preloaded library script');

if (problems.length) {
  console.error(`the build's files are off:\n  ${problems.join('\n  ')}`);
  process.exit(1);
}
console.log(`build files: ${root.length + assets.length} (page, icon, unused image, main script, style sheet, ${preloads.length} libraries, ${lazy.length} lazy)`);
