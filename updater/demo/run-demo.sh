#!/usr/bin/env bash
# Serves a signed engine update on loopback and opens the updater against it.
#   run-demo.sh BUILD_DIR
# Everything lives in a fresh temporary folder: the maker's site (version record, setup file and
# the signed statement binding them), and a copy of the updater with its settings file next to
# it. The maker's secret keys are deleted as soon as the statement is signed.
set -euo pipefail

BUILD=${1:?usage: run-demo.sh BUILD_DIR}
BUILD=$(cd "$BUILD" && pwd)
UPDATER="$BUILD/updater/ZarnXUpdateManager"
SIGN="$BUILD/updater/zarnx-sign"
ENGINE="$BUILD/updater/libZarnXEngine.so"
for f in "$UPDATER" "$SIGN" "$ENGINE"; do
  [ -e "$f" ] || { echo "missing $f: build the release preset first" >&2; exit 1; }
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "the updater is a desktop program: run the demo inside a desktop session" >&2
  exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zarnx-updater-demo.XXXXXX")
SITE="$WORK/site"
APP="$WORK/app"
mkdir -p "$SITE" "$APP"

SERVER_PID=""
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

# The server picks a free loopback port and says which; the site's files can follow, since it
# serves the folder as it is at each request.
/usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$SITE" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!
PORT=""
for _ in $(seq 1 100); do
  PORT=$(sed -n 's/.* port \([0-9][0-9]*\).*/\1/p' "$WORK/server.log" | head -n 1)
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "the loopback server did not start" >&2; exit 1; }

SETUP_NAME="ZarnX-setup-1.5.txt"
SETUP_URL="http://127.0.0.1:$PORT/$SETUP_NAME"

# The "setup program": a text file, so the desktop's default action for it is harmless.
{
  echo "ZarnX engine 1.5 setup (demo)"
  echo "Downloaded over loopback; its size and SHA-256 checked against the signed statement."
  for i in $(seq 1 4000); do echo "payload line $i ................................................"; done
} > "$SITE/$SETUP_NAME"

# The maker's root, release and freshness keys; the root endorses the other two.
KEYS="$WORK/keys"
mkdir -m 700 "$KEYS"
PUBLIC_KEY=$("$SIGN" keygen "$KEYS/root.key" 2>/dev/null | sed -n 's/^PublicKey=//p')
RELEASE_KEY=$("$SIGN" keygen "$KEYS/release.key" 2>/dev/null)
FRESHNESS_KEY=$("$SIGN" keygen "$KEYS/freshness.key" 2>/dev/null)
"$SIGN" keys "$KEYS/keys.txt" --root "$KEYS/root.key" --release "$RELEASE_KEY" --freshness "$FRESHNESS_KEY" >/dev/null
"$SIGN" record "$SITE/ZARNX_VERSION.txt" 1.5 "$SETUP_URL" "$SITE/$SETUP_NAME"
"$SIGN" release "$SITE/ZARNX_VERSION.txt" "$SITE/$SETUP_NAME" --keys "$KEYS/keys.txt" \
  --key "$KEYS/release.key" --freshness-key "$KEYS/freshness.key" >/dev/null
rm -rf "$KEYS"

cp "$UPDATER" "$APP/"
cat > "$APP/ZarnXUpdateManager.ini" <<INI
[Settings]
UpdateURL=http://127.0.0.1:$PORT/
PublicKey=$PUBLIC_KEY
EngineComponent=$ENGINE
INI

echo "update site:  http://127.0.0.1:$PORT/  (folder $SITE)"
echo "updater:      $APP/ZarnXUpdateManager  (installed engine 1.0, offered 1.5)"
echo "Click \"Check New Versions\", accept the offer, then EXIT: the downloaded file opens."
# The download lands in the demo's own cache folder, not the user's.
XDG_CACHE_HOME="$WORK/cache" "$APP/ZarnXUpdateManager"
echo "demo files kept in $WORK"
