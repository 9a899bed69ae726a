#!/usr/bin/env bash
# Rebuilds the kept corpus of fuzz targets: fuzz/corpus/<target> becomes the minimised merge
# (libFuzzer -merge=1) of what it holds now, the target's seeds (tests/fuzz-seeds/<target>), what
# fuzz runs found since (build/fuzz/corpus/<target>) and, with --real-files, the real files of the
# target's format from the OpenArena and assimp-testmodels packages, made small first (for the
# kerning target: the GPOS, GDEF and kern tables of the installed fonts, among them the families of
# tools/packages/fuzz-fonts.txt, which the script installs when they are missing).
#
# The merge counts edges only (-use_counters=0): the kept corpus is a small set of inputs that
# reaches every edge the runs reached. Keeping every hit-count variant as well made it five to
# twenty times larger (a level target's 19 MB against 1 MB) and slowed the replay tests; a run
# finds those variants again within seconds, and build/fuzz/corpus keeps them between local runs.
#
#   tools/fuzz/update-corpus.sh [--real-files] [TARGET...]     (default: every built target)
#
# Needs the fuzz build (cmake --preset fuzz; cmake --build build/fuzz --target zarn_fuzzers).
# Merges run under nice -n 19, one target at a time.
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
BIN=$ROOT/build/fuzz/fuzz
OPENARENA=$ROOT/build/testdata/openarena
ASSIMP=/usr/share/assimp
PY=/usr/bin/python3

real_files=0
if [ "${1:-}" = --real-files ]; then
  real_files=1
  shift
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$BIN"/*_fuzz; do targets+=("$(basename "$f")"); done
fi

# target_flags NAME: the target's line of fuzz/options.txt.
target_flags() {
  sed -n "s/^$1[[:space:]]\+//p" "$ROOT/fuzz/options.txt"
}

max_len() {
  target_flags "$1" | tr ' ' '\n' | sed -n 's/^-max_len=//p'
}

# find_real ROOT EXT...: files under ROOT whose extension is one of EXT (any case), NUL-separated.
find_real() {
  local root=$1; shift
  local expr=() e
  for e in "$@"; do expr+=(-o -iname "*.$e"); done
  find "$root" -type f \( "${expr[@]:1}" \) -print0 2>/dev/null
}

# copy_small LIMIT DEST: each file on stdin (NUL-separated) shrunk to a seed of its kind, kept
# when it fits in LIMIT bytes.
copy_small() {
  local limit=$1 dest=$2 f n=0 out
  while IFS= read -r -d '' f; do
    n=$((n + 1))
    out="$dest/$n-$(basename "$f" | tr -c 'A-Za-z0-9._\n-' '_')"
    "$PY" "$ROOT/tools/fuzz/shrink_seed.py" "$f" "$out"
    [ "$(stat -c %s "$out")" -le "$limit" ] || rm -f "$out"
  done
}

# copy_cut LIMIT DEST: each text file on stdin (NUL-separated) cut to LIMIT bytes.
copy_cut() {
  local limit=$1 dest=$2 f n=0
  while IFS= read -r -d '' f; do
    n=$((n + 1))
    head -c "$limit" "$f" >"$dest/$n-$(basename "$f" | tr -c 'A-Za-z0-9._\n-' '_')"
  done
}

# The studio-model loader reads Half-Life models ("IDST") and their sequence groups ("IDSQ");
# the other formats that share the .mdl extension are left out.
copy_studio_models() {
  local dest=$1 f n=0 magic
  while IFS= read -r -d '' f; do
    magic=$(head -c 4 "$f")
    [ "$magic" = IDST ] || [ "$magic" = IDSQ ] || continue
    n=$((n + 1))
    cp "$f" "$dest/$n-$(basename "$f" | tr -c 'A-Za-z0-9._\n-' '_')"
  done
}

gather_real_files() {
  local name=$1 dest=$2 limit
  limit=$(max_len "$name")
  case $name in
    3ds_fuzz) find_real "$ASSIMP" 3ds | copy_small "$limit" "$dest" ;;
    ase_fuzz) find_real "$ASSIMP" ase | copy_cut "$limit" "$dest" ;;
    obj_fuzz) { find_real "$ASSIMP" obj; find_real "$OPENARENA" obj; } | copy_cut "$limit" "$dest" ;;
    md2_fuzz) find_real "$ASSIMP" md2 | copy_small "$limit" "$dest" ;;
    md3_fuzz) find_real "$OPENARENA/models/players" md3 skin cfg | copy_small "$limit" "$dest" ;;
    mdl_fuzz) find_real "$ASSIMP" mdl | copy_studio_models "$dest" ;;
    ms3d_fuzz) find_real "$ASSIMP" ms3d | copy_small "$limit" "$dest" ;;
    tga_fuzz) { find_real "$OPENARENA" tga; find_real "$ASSIMP" tga; } | copy_small "$limit" "$dest" ;;
    q3bsp_fuzz)
      local level
      while IFS= read -r -d '' level; do
        "$PY" "$ROOT/tools/fuzz/cut_q3_level.py" "$level" "$dest" --max-bytes "$limit" >/dev/null
      done < <(find_real "$OPENARENA/maps" bsp)
      ;;
    kerning_fuzz)
      # The kerning tables of every installed font (fuzz-fonts.txt adds families with kerning of
      # their own).
      "$PY" "$ROOT/tools/fuzz/font_table_seeds.py" "$limit" "$dest" /usr/share/fonts /usr/local/share/fonts
      ;;
    *) ;;  # the programs' targets start from their seeds only
  esac
}

# install_list NAME: installs the missing packages of tools/packages/NAME.txt, the list read as
# ./run reads it ('#' starts a comment; blank lines are skipped).
install_list() {
  local missing=() p sudo=()
  for p in $(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$ROOT/tools/packages/$1.txt"); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing ${missing[*]} (tools/packages/$1.txt)"
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The fonts are installed, and the OpenArena files unzipped, only for the targets that read them.
if [ "$real_files" -eq 1 ] && printf '%s\n' "${targets[@]}" | grep -qx kerning_fuzz; then
  install_list fuzz-fonts
fi
if [ "$real_files" -eq 1 ] && printf '%s\n' "${targets[@]}" | grep -qE '^(obj|md3|tga|q3bsp)_fuzz$'; then
  bash "$ROOT/tools/extract-openarena.sh" "$OPENARENA" >/dev/null
fi

for name in "${targets[@]}"; do
  [ -x "$BIN/$name" ] || { echo "no fuzz build of $name (build the zarn_fuzzers target)"; exit 1; }
  kept=$ROOT/fuzz/corpus/$name
  work=$ROOT/build/fuzz/merge/$name
  rm -rf "$work"
  mkdir -p "$work/out" "$work/real" "$kept" "$ROOT/build/fuzz/corpus/$name"
  sources=("$kept" "$ROOT/build/fuzz/corpus/$name")
  [ -d "$ROOT/tests/fuzz-seeds/$name" ] && sources+=("$ROOT/tests/fuzz-seeds/$name")
  if [ "$real_files" -eq 1 ]; then
    gather_real_files "$name" "$work/real"
    sources+=("$work/real")
  fi
  read -r -a flags <<<"$(target_flags "$name")"
  echo "== $name: merging $(find "${sources[@]}" -type f | wc -l) files"
  nice -n 19 "$BIN/$name" -merge=1 -use_counters=0 "${flags[@]}" "$work/out" "${sources[@]}" >"$work/merge.log" 2>&1 ||
    { tail -n 20 "$work/merge.log"; exit 1; }
  grep -E "MERGE-OUTER: [0-9]+ new files" "$work/merge.log" || true
  rm -rf "$kept"
  mv "$work/out" "$kept"
  echo "   kept $(find "$kept" -type f | wc -l) files, $(du -sh "$kept" | cut -f1)"
done
