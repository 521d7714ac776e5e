// The dashboard's lint rules: ESLint's and typescript-eslint's recommended
// sets, nothing about layout (Prettier owns that). `npm run lint` runs ESLint
// from the repository root so that tests/web is linted too; the patterns
// start with **/ to hold from either folder.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default defineConfig(
  { ignores: ['**/dist/', '**/node_modules/', '**/*.timestamp-*.mjs'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  { files: ['**/src/**'], languageOptions: { globals: globals.browser } },
  { files: ['**/public/sw.js'], languageOptions: { globals: globals.serviceworker } },
  { files: ['**/scripts/**', '**/vite.config.ts', '**/eslint.config.js'], languageOptions: { globals: globals.node } },
  // Node scripts that also hand functions to the page under test.
  { files: ['**/tests/web/browser/**'], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
);
