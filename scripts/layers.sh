#!/usr/bin/env bash
# Draws the picture of the layers in docs/: docs/layers.dot is made from the
# includes in src/ (scripts/layers.py), docs/layers.png from it by Graphviz.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if ! command -v dot >/dev/null; then
  echo "Installing graphviz"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends graphviz >/dev/null
fi
python3 "$root/scripts/layers.py" --check
python3 "$root/scripts/layers.py" --dot "$root/docs/layers.dot"
dot -Tpng -Gdpi=110 "$root/docs/layers.dot" -o "$root/docs/layers.png"
echo "docs/layers.png"
