import tailwindcss from '@tailwindcss/vite';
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

export default defineConfig({
  plugins: [tailwindcss()],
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
      // The page-side file-system functions are only imported when the day-end export first runs.
      // Until that screen imports them, they stand as an entry of their own so their file is built.
      input: { index: 'index.html', 'fs-plugin-api': 'frame/fs-plugin-api.ts' },
      preserveEntrySignatures: 'exports-only',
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
