#!/usr/bin/env bash
# Extracts the OpenArena levels and player models that the tests and benchmarks read from the
# Debian data packages' .pk3 (zip) archives into DEST (default build/testdata/openarena).
#
# Every installed data set is taken, wherever its package puts its archives among the game's data
# folders: openarena-data (baseoa/pak*.pk3, missionpack/), openarena-088-data
# (baseoa/pak6-patch088.pk3), openarena-oacmp1 (baseoa/z_oacmp-volume1-v3.pk3, oacmp-mod/).
# Archives are unzipped in the game's own order (baseoa first, then the other folders, each in
# name order), so a later patch replaces the older copy of a map or player as it does in the game.
#
# DEST/.sources lists the archives (path, size, time) the files came from; when the installed set
# changes (a data package added or removed) everything is extracted afresh.
set -euo pipefail
dest=${1:-"$(dirname "$0")/../build/testdata/openarena"}
data=${OPENARENA_DATA:-/usr/share/games/openarena}
mkdir -p "$dest"

shopt -s nullglob
archives=("$data"/baseoa/*.pk3)
for folder in "$data"/*/; do
  [ "$(basename "$folder")" = baseoa ] && continue
  archives+=("$folder"*.pk3)
done

sources=$(for pk3 in ${archives[@]+"${archives[@]}"}; do stat -L -c '%n %s %Y' "$pk3"; done)
if [ -f "$dest/.sources" ] && [ "$(cat "$dest/.sources")" = "$sources" ]; then
  exit 0
fi

rm -rf "$dest/maps" "$dest/models" "$dest/.done" "$dest/.sources"
for pk3 in ${archives[@]+"${archives[@]}"}; do
  # An archive without levels or players makes unzip report "nothing matched"; that is fine.
  unzip -o -qq "$pk3" 'maps/*.bsp' 'models/players/*' -d "$dest" 2>/dev/null || [ $? -eq 11 ]
done
printf '%s\n' "$sources" >"$dest/.sources.new"
mv "$dest/.sources.new" "$dest/.sources"
echo "OpenArena files in $dest: $(find "$dest/maps" -name '*.bsp' 2>/dev/null | wc -l) levels from ${#archives[@]} archives"
