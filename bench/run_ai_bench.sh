#!/usr/bin/env bash
# Predictor benchmarks:
# 1. training: our tokenisation, TF-IDF and logistic regression fit on
#    synthetic learning rows, side by side with scikit-learn on the same
#    tokenised rows (goal: our fit at most 1.0x scikit-learn's, probabilities
#    within 1e-3);
# 2. categorising a month of records with an active predictor against a rule
#    perspective (goal: at most 3x).
#   bench/run_ai_bench.sh [BUILD_DIR] [ROWS] [CLASSES] [TERMS] [OWN_SHARE]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
rows="${2:-100000}"
classes="${3:-20}"
terms="${4:-5000}"
own="${5:-0.33}"
cmake --build "$build" --target ai_train_bench ai_categorise_bench >/dev/null
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$build/bench/ai/ai_train_bench" "$out" "$rows" "$classes" "$terms" "$own"
# Debian's scikit-learn is only importable by the system interpreter.
status=0
/usr/bin/python3 "$here/ai/sklearn_side.py" "$out" || status=$?
echo
"$build/bench/ai/ai_categorise_bench"
exit $status
