import tailwindcss from '@tailwindcss/vite';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The service address and its public key are fixed at build time; nothing reads them at run time.
const backendUrl = process.env.LUNAVERA_BACKEND_URL || 'http://127.0.0.1:54321';
const backendAnonKey = process.env.LUNAVERA_ANON_KEY ?? '';

// The library scripts the page preloads, each with a fixed role; everything else of ours is the
// main script, except the two modules that are only imported when first needed.
const libraryChunks: [string, RegExp][] = [
  ['client', /node_modules\/@supabase\//],
  ['runtime', /node_modules\/(react|react-hot-toast|goober)\//],
  ['router', /node_modules\/(react-dom|scheduler|react-router|cookie|set-cookie-parser)\//],
  ['cache', /node_modules\/(@tanstack|zustand|date-fns|@capacitor\/core)\//],
];

const page = fileURLToPath(new URL('index.html', import.meta.url));

// The page-side file-system functions are fetched only when the day-end export first runs. Until a
// screen imports them with import(), this keeps their file in the build as a chunk that loads after
// the page's own script, so what the main script already holds is not split off or repeated.
function lazyModule(name: string, file: string): Plugin {
  return {
    name: `lazy-${name}`,
    apply: 'build',
    buildStart() {
      this.emitFile({
        type: 'chunk',
        id: fileURLToPath(new URL(file, import.meta.url)),
        name,
        preserveSignature: 'exports-only',
        implicitlyLoadedAfterOneOf: [page],
      });
    },
  };
}

export default defineConfig({
  plugins: [tailwindcss(), lazyModule('fs-plugin-api', 'frame/fs-plugin-api.ts')],
  esbuild: { jsx: 'automatic' },
  define: {
    __BACKEND_URL__: JSON.stringify(backendUrl),
    __BACKEND_ANON_KEY__: JSON.stringify(backendAnonKey),
  },
  build: {
    target: 'es2022',
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rollupOptions: {
      onwarn(warning, warn) {
        // Libraries mark themselves for server rendering; a browser bundle has no use for it.
        if (warning.code !== 'MODULE_LEVEL_DIRECTIVE') warn(warning);
      },
      output: {
        manualChunks(id) {
          return libraryChunks.find(([, pattern]) => pattern.test(id))?.[0];
        },
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**'],
  },
});
