#!/usr/bin/env bash
# The source folders form a one-way stack: each folder includes only itself and the folders below
# it. Fails, naming the line, on an #include that runs up the stack or names an unknown folder.
set -euo pipefail
cd "$(dirname "$0")/.."

# Bottom first.
layers=(base format image codecs wayback platform files console display converter view commands studio app)

rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

status=0
for folder in src/*/; do
  folder=$(basename "$folder")
  own=$(rank "$folder")
  if [ "$own" -lt 0 ]; then
    echo "check-layers: src/$folder is not in the stack (add it to scripts/check-layers.sh)"
    status=1
    continue
  fi
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    used=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$rest")
    other=$(rank "$used")
    if [ "$other" -lt 0 ] || [ "$other" -gt "$own" ]; then
      echo "check-layers: $file:$line: $folder/ may not include $used/ (the stack, bottom first: ${layers[*]})"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^/"]+/' "src/$folder" || true)
done
[ "$status" -eq 0 ] && echo "check-layers: every include runs down the stack (${layers[*]})"
exit "$status"
