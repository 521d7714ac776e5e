// Builds the dashboard into a resource directory: the page goes to
// templates/index.html and the paths it is served at to templates/pages.json,
// everything else to frontend/ (served under /static/).
// The entry keeps the fixed names app.js and style.css (the server has them
// revalidated); every other script is a chunk whose name carries its content
// hash (chunks/<name>-<hash>.js, cached for good). Each view is a chunk of
// its own and ECharts sits in chunks/charts-<hash>.js, loaded only by views
// that draw. Scripts and styles get a .br and a .gz copy beside them, which
// the server sends to browsers that accept them.
//
//   VK_RESOURCE_OUT  the resource directory to fill (default: web/dist)
//   VK_VERSION       the program version shown on the about page

import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants as zlib, gzipSync } from 'node:zlib';
import preact from '@preact/preset-vite';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import { ROUTES } from './src/routes';

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.env.VK_RESOURCE_OUT ?? join(here, 'dist'));
const frontend = join(out, 'frontend');

// What ships inside the scripts, with the licence file each brings.
const SHIPPED = ['preact', 'echarts', 'zrender', 'tslib'];

function shippedLicenses() {
  return SHIPPED.map((name) => {
    const dir = join(here, 'node_modules', name);
    const pkg = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8'));
    const file = ['LICENSE', 'LICENSE.txt', 'LICENSE.md'].map((f) => join(dir, f)).find((f) => existsSync(f)) ?? null;
    return { name, version: pkg.version as string, license: pkg.license as string, path: file, file: file ? `${name}-LICENSE.txt` : null };
  });
}

const licenses = shippedLicenses();

function resourceLayout(): Plugin {
  return {
    name: 've-karo-resource-layout',
    apply: 'build',
    generateBundle() {
      for (const l of licenses) {
        if (l.path && l.file) this.emitFile({ type: 'asset', fileName: `licenses/${l.file}`, source: readFileSync(l.path) });
      }
    },
    closeBundle() {
      const page = join(frontend, 'index.html');
      if (!existsSync(page)) return;
      mkdirSync(join(out, 'templates'), { recursive: true });
      renameSync(page, join(out, 'templates', 'index.html'));
      // the paths at which the server serves the page
      writeFileSync(join(out, 'templates', 'pages.json'), JSON.stringify(ROUTES.map((r) => r.path)));
    },
  };
}

const CALENDAR_PARTS = /[\\/]echarts[\\/]lib[\\/](chart[\\/]heatmap|component[\\/](calendar|visualMap)|coord[\\/]calendar[\\/](?!prepareCustom))/;

// Files worth compressing, and the size below which a copy saves too little.
const COMPRESSIBLE = /\.(js|mjs|css|svg|json)$/;
const MIN_COMPRESSED_SIZE = 1024;

/** Every file below `dir` that is worth a compressed copy. */
function compressible(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return e.name === 'licenses' ? [] : compressible(path);
    return COMPRESSIBLE.test(e.name) && statSync(path).size >= MIN_COMPRESSED_SIZE ? [path] : [];
  });
}

// Writes <file>.br and <file>.gz beside each script and style, at the
// strongest settings: it runs once per build, and the server only reads them.
function precompress(): Plugin {
  return {
    name: 've-karo-precompress',
    apply: 'build',
    closeBundle() {
      for (const file of compressible(frontend)) {
        const data = readFileSync(file);
        const br = brotliCompressSync(data, {
          params: {
            [zlib.BROTLI_PARAM_QUALITY]: zlib.BROTLI_MAX_QUALITY,
            [zlib.BROTLI_PARAM_MODE]: zlib.BROTLI_MODE_TEXT,
            [zlib.BROTLI_PARAM_SIZE_HINT]: data.length,
          },
        });
        const gz = gzipSync(data, { level: zlib.Z_BEST_COMPRESSION });
        // a copy that is not smaller than the file would only cost time
        if (br.length < data.length) writeFileSync(`${file}.br`, br);
        if (gz.length < data.length) writeFileSync(`${file}.gz`, gz);
      }
    },
  };
}

export default defineConfig({
  root: here,
  base: '/static/',
  // the tests run from the repository root; keep every cache out of the source tree
  cacheDir: join(here, 'node_modules', '.vite'),
  plugins: [preact(), resourceLayout(), precompress()],
  define: {
    __APP_VERSION__: JSON.stringify(process.env.VK_VERSION ?? 'dev'),
    __LICENSES__: JSON.stringify(licenses.map(({ name, version, license, file }) => ({ name, version, license, file }))),
  },
  build: {
    outDir: frontend,
    emptyOutDir: true,
    target: 'es2020',
    chunkSizeWarningLimit: 1500,
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        entryFileNames: 'app.js',
        chunkFileNames: 'chunks/[name]-[hash].js',
        // the charting library in one chunk of its own, shared by the views that draw;
        // the calendar heatmap's parts in another, loaded by that view alone
        manualChunks: (id) =>
          CALENDAR_PARTS.test(id) ? 'calendar-charts' : /[\\/]node_modules[\\/](echarts|zrender|tslib)[\\/]/.test(id) ? 'charts' : undefined,
        assetFileNames: (info) => (info.name?.endsWith('.css') ? 'style.css' : 'assets/[name]-[hash][extname]'),
      },
    },
  },
  test: {
    root: resolve(here, '..'),
    include: ['tests/web/unit/**/*.test.ts'],
    globals: true,
    environment: 'node',
  },
});
