#!/usr/bin/env bash
# Whole-program timing of zarnx-viewer: frames of oa_dm1 with the MD3 player and the MD2 model
# along the pictures' path, drawn by Mesa's software renderer (llvmpipe) under a private Xvfb.
# Prints frames per second and the library's share of a frame (culling, collision, animation,
# effects). No peer draws these levels here, so there is no comparison column.
set -euo pipefail
viewer=${1:?usage: viewer_frame.sh path/to/zarnx-viewer}
for size in 1280x720 640x360; do
  "$viewer" --time-frames 300 --size "$size" oa_dm1 2>/dev/null
done
