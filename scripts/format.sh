#!/usr/bin/env bash
# format.sh [--check] : formats every C++ file of the tree with .clang-format, or with --check
# lists the files that drift from it and fails if there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
# The files git knows (generated code lives under build/), or every source outside build/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cc' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cc' -o -name '*.h' \) -print | sort)
fi
if [ "${1:-}" != "--check" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run over all files; each drifting line is reported as "file:line:col: warning: ...".
mapfile -t drifted < <(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#drifted[@]} -gt 0 ]; then
  echo "These files do not follow .clang-format (scripts/format.sh formats them):"
  printf '  %s\n' "${drifted[@]}"
  exit 1
fi
echo "All ${#files[@]} files follow .clang-format."
