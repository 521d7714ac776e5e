// Fails when the modules under src/ import each other in a circle, counting
// type-only imports too: a circle means two files that cannot be read (or
// moved) apart. Prints each circle as a chain of paths relative to web/.
//
//   node scripts/check-cycles.mjs [folder]   (default: src)

import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const root = resolve(web, process.argv[2] ?? 'src');
const EXTENSIONS = ['.ts', '.tsx', '.mts', '.js', '.jsx', '.mjs'];
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(?\s*)['"](\.{1,2}\/[^'"]*)['"]/g;

function sources(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sources(path);
    return EXTENSIONS.some((e) => name.endsWith(e)) ? [path] : [];
  });
}

// The module a relative specifier names, or null when it is no source file (a
// style sheet, an asset).
function resolveImport(from, specifier) {
  const base = resolve(dirname(from), specifier);
  const candidates = [base, ...EXTENSIONS.map((e) => base + e), ...EXTENSIONS.map((e) => join(base, 'index' + e))];
  return candidates.find((c) => EXTENSIONS.some((e) => c.endsWith(e)) && existsSync(c) && statSync(c).isFile()) ?? null;
}

const graph = new Map();
for (const file of sources(root)) {
  const text = readFileSync(file, 'utf8');
  const targets = new Set();
  for (const m of text.matchAll(SPECIFIER)) {
    const target = resolveImport(file, m[1]);
    if (target) targets.add(target);
  }
  graph.set(file, [...targets]);
}

// Depth-first search; a back edge to a file still on the stack closes a circle.
const ON_STACK = 1;
const DONE = 2;
const state = new Map();
const stack = [];
const circles = [];
function visit(file) {
  state.set(file, ON_STACK);
  stack.push(file);
  for (const next of graph.get(file) ?? []) {
    if (state.get(next) === ON_STACK) circles.push([...stack.slice(stack.indexOf(next)), next]);
    else if (!state.has(next)) visit(next);
  }
  stack.pop();
  state.set(file, DONE);
}
for (const file of graph.keys()) if (!state.has(file)) visit(file);

const show = (file) => relative(web, file);
if (circles.length) {
  for (const c of circles) console.error('import circle: ' + c.map(show).join(' -> '));
  console.error(`check-cycles: ${circles.length} circle(s) among ${graph.size} modules`);
  process.exit(1);
}
console.log(`check-cycles: ${graph.size} modules, no import circle`);
