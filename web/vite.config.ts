// Builds the dashboard into a resource directory: the page goes to
// templates/index.html, everything else to frontend/ (served under /static/).
// The entry keeps the fixed names app.js and style.css.
//
//   VK_RESOURCE_OUT  the resource directory to fill (default: web/dist)
//   VK_VERSION       the program version shown on the about page

import { existsSync, mkdirSync, readFileSync, renameSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import preact from '@preact/preset-vite';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.env.VK_RESOURCE_OUT ?? join(here, 'dist'));
const frontend = join(out, 'frontend');

// What ships inside app.js, with the licence file each brings.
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
    },
  };
}

export default defineConfig({
  root: here,
  base: '/static/',
  // the tests run from the repository root; keep every cache out of the source tree
  cacheDir: join(here, 'node_modules', '.vite'),
  plugins: [preact(), resourceLayout()],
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
