#!/usr/bin/env bash
# Fails when a dashboard file (web/, tests/web/) differs from what Prettier
# makes of it, or when ESLint, the import-circle check or the type check of
# web/src finds a fault. Exits 77 (skipped) when node or npm is missing.
# With --fix, formats the files in place first. VK_NODE and VK_NPM name the programs (default: from PATH).
set -uo pipefail
cd "$(dirname "$0")/.."
node=${VK_NODE:-node}
npm=${VK_NPM:-npm}
for tool in "$node" "$npm"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "lint: $tool is missing" >&2
    exit 77
  fi
done
# npm runs the scripts with the first node on PATH; make it the chosen one.
PATH="$(dirname "$(command -v "$node")"):$PATH"
if [[ ! -d node_modules/prettier || ! -d node_modules/eslint ]]; then
  echo "lint: the dashboard's packages are not installed; run npm ci in web/" >&2
  exit 1
fi
if [[ "${1:-}" == "--fix" ]]; then
  "$npm" run --silent format || exit 1
fi
rc=0
"$npm" run --silent format:check || { rc=1; echo "lint: run web/scripts/lint.sh --fix (or npm run format in web/)" >&2; }
"$npm" run --silent lint || rc=1
# The types of the dashboard's code (a page route without its view, say).
"$npm" run --silent typecheck || rc=1
exit $rc
