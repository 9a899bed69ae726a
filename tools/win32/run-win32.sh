#!/usr/bin/env bash
# Runs a 32-bit Windows console program under Wine, for the tests of the Windows DLL.
#
#   run-win32.sh --prepare                  make the cached VM files and Wine prefix (once)
#   run-win32.sh [--timeout S] [--probe PROBE.exe] [--display] PROGRAM.exe [ARGS...]
#
# --display is ZARN_WIN32_DISPLAY=1 (below): a screen for programs that open windows.
# --probe checks the runner itself in the same run (one VM boot instead of two): PROBE.exe is run
# first with the arguments "two words" 3 and must print "probe: 2 arguments, first [two words]"
# and exit with 3; otherwise the run fails with exit code 121 after the program's own output.
#
# Where the kernel runs i386 programs, Wine runs directly. Elsewhere (no i386 execution, no KVM)
# it runs inside a software-emulated VM: qemu-system-x86_64 boots Debian's own kernel with a tiny
# busybox initramfs, the host's / is shared read-only over 9p under a tmpfs overlay, so the guest
# runs the host's Wine on the host's files at the same paths. The kernel reference, initramfs and
# Wine prefix are cached in build/win32-vm; the prefix is made once and then used read-only.
#
# The program runs in the current folder; variables named ZARN_* reach it. Its standard output
# and error are printed, and its exit code is this script's exit code. A failure of the VM itself
# prints "win32 VM FAILURE" with the VM's console log and exits 120. ZARN_WIN32_VM=1 forces the VM
# and ZARN_WIN32_VM=0 forces a direct run. ZARN_WIN32_DISPLAY=1 gives the program a screen to
# open windows on: an Xvfb display started for the run (inside the VM there is no other).
# ZARN_WIN32_OUTPUT=DIR: files the program leaves in the folder %ZARN_OUTPUT_DIR% end up in DIR
# (the VM's own disk is thrown away with it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${ZARN_WIN32_CACHE:-$root/build/win32-vm}
mkdir -p "$cache"

WINE_ENV=(WINEARCH=win32 WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d")
prefix=$cache/prefix
VM_FAILURE=120
RUNNER_FAILURE=121
PROBE_ARGS=("two words" 3)

log() { echo "run-win32: $*" >&2; }

# --- where to run ------------------------------------------------------------------------------
host_runs_i386() {
  case "${ZARN_WIN32_VM:-}" in 1) return 1 ;; 0) return 0 ;; esac
  # An emulator registered through binfmt_misc is not the kernel running the program (and Wine's
  # prefix set-up deadlocks under user-mode emulation).
  if grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386; then return 1; fi
  timeout 20 /usr/lib/wine/wine --version >/dev/null 2>&1
}

wine_version() { dpkg-query -W -f='${Version}' wine32:i386 2>/dev/null || wine --version 2>/dev/null || echo unknown; }

# Single quotes for a POSIX shell script.
shq() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

# --- the VM's files ----------------------------------------------------------------------------
kernel_release() {
  local k
  k=$(ls -1 /boot/vmlinuz-*-amd64 2>/dev/null | sort -V | tail -n 1)
  [ -n "$k" ] || { log "no /boot/vmlinuz-*-amd64: install linux-image-amd64"; return 1; }
  basename "$k" | sed 's/^vmlinuz-//'
}

make_initramfs() {
  local kver=$1 out=$2 tmp m ko
  tmp=$(mktemp -d)
  mkdir -p "$tmp/bin" "$tmp/modules"
  cp /bin/busybox "$tmp/bin/busybox"
  cp "$here/vm-init.sh" "$tmp/init"
  chmod 755 "$tmp/init" "$tmp/bin/busybox"
  : >"$tmp/modules/order"
  for m in virtio_pci 9pnet_virtio 9p overlay; do
    while read -r _ ko _; do
      [ -n "$ko" ] || continue
      if ! grep -qx "$(basename "$ko")" "$tmp/modules/order"; then
        cp "$ko" "$tmp/modules/"
        basename "$ko" >>"$tmp/modules/order"
      fi
    done < <(modprobe --show-depends -S "$kver" "$m" | grep '^insmod ')
  done
  (cd "$tmp" && find . | cpio -o -H newc --quiet | gzip -1) >"$out.new"
  mv "$out.new" "$out"
  rm -rf "$tmp"
}

ensure_vm_files() {
  local kver stamp
  kver=$(kernel_release)
  kernel=/boot/vmlinuz-$kver
  if [ ! -r "$kernel" ]; then
    # Some systems keep the kernel image root-only: take a readable copy once.
    if [ ! -r "$cache/vmlinuz-$kver" ]; then
      sudo cat "$kernel" >"$cache/vmlinuz-$kver"
    fi
    kernel=$cache/vmlinuz-$kver
  fi
  stamp="$kver $(sha256sum "$here/vm-init.sh" "$0" | sha256sum | cut -c1-16)"
  if [ ! -f "$cache/initramfs.cpio.gz" ] || [ "$(cat "$cache/initramfs.stamp" 2>/dev/null)" != "$stamp" ]; then
    command -v qemu-system-x86_64 >/dev/null || { log "qemu-system-x86_64 is missing (qemu-system-x86)"; return 1; }
    [ -x /bin/busybox ] || { log "/bin/busybox is missing (busybox-static)"; return 1; }
    make_initramfs "$kver" "$cache/initramfs.cpio.gz"
    echo "$stamp" >"$cache/initramfs.stamp"
  fi
}

# boot_vm SCRIPT SHARE TIMEOUT: runs the guest script; its results are left in SHARE.
boot_vm() {
  local script=$1 share=$2 limit=$3
  case "$script$share" in
    *[[:space:]]*) log "paths with white space cannot be passed to the VM: $share"; return 1 ;;
  esac
  # -cpu without SMAP: QEMU 7.2's TCG faults when 32-bit user code returns from an interrupt
  # with SMAP on, which kills every Wine process. One vCPU runs Wine faster than two under TCG.
  timeout -k 10 "$limit" qemu-system-x86_64 \
    -accel tcg -cpu max,-smap,-la57 -smp 1 -m 2048 \
    -nodefaults -display none -no-reboot \
    -serial "file:$share/console.log" \
    -kernel "$kernel" -initrd "$cache/initramfs.cpio.gz" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1 zarn.run=$script zarn.share=$share" \
    -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
    -virtfs "local,path=$share,mount_tag=share,security_model=none,multidevs=remap" \
    </dev/null >"$share/qemu.log" 2>&1 || true
}

vm_failure() {
  local share=$1 what=$2
  echo "win32 VM FAILURE: $what; the VM's console log follows" >&2
  cat "$share/qemu.log" "$share/console.log" 2>/dev/null >&2 || true
  exit "$VM_FAILURE"
}

# Guest script head: become the host user that owns the files, with Wine's settings.
guest_head() {
  local uid gid
  uid=$(id -u) gid=$(id -g)
  cat <<EOF
if [ "\$(id -u)" != $uid ]; then exec setpriv --reuid=$uid --regid=$gid --clear-groups /bin/sh "\$0"; fi
export HOME=/tmp/home-$uid PATH=/usr/local/bin:/usr/bin:/bin
mkdir -p "\$HOME"
EOF
  local v
  for v in "${WINE_ENV[@]}"; do printf 'export %s=%s\n' "${v%%=*}" "$(shq "${v#*=}")"; done
}

# The Windows name of a host folder: Wine's drive Z: is the root.
windows_path() { local p; p=$(cd "$1" && pwd); printf 'Z:%s' "${p//\//\\}"; }

# Guest script lines that start Xvfb and wait for its socket (a window needs an X display).
display_head() {
  [ "${ZARN_WIN32_DISPLAY:-0}" = 1 ] || return 0
  cat <<'EOF'
Xvfb :77 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
for i in $(seq 100); do [ -e /tmp/.X11-unix/X77 ] && break; sleep 0.2; done
export DISPLAY=:77
EOF
}

# --- the Wine prefix ---------------------------------------------------------------------------
prefix_ready() { [ -f "$prefix/system.reg" ] && [ "$(cat "$prefix/.zarn-wine" 2>/dev/null)" = "$(wine_version)" ]; }

# One maker at a time; runs wait for the prefix, then go on in parallel.
prepare() { ( flock 9; prepare_locked ) 9>"$cache/.lock"; }

prepare_locked() {
  prefix_ready && return 0
  rm -rf "$prefix" "$prefix.new"
  if host_runs_i386; then
    log "creating the Wine prefix"
    env "${WINE_ENV[@]}" WINEPREFIX="$prefix.new" timeout 600 wineboot -i
    env WINEPREFIX="$prefix.new" timeout 60 wineserver -w || true
  else
    ensure_vm_files
    log "creating the Wine prefix inside the VM (one to two minutes, once)"
    local share
    share=$(mktemp -d "$cache/prepare.XXXXXX")
    {
      guest_head
      cat <<EOF
export WINEPREFIX=$(shq "$prefix.new")
timeout 900 wineboot -i >$(shq "$share/wineboot.log") 2>&1
wineserver -w
tar -C "\$WINEPREFIX" -cf $(shq "$share/prefix.tar") . && echo 0 >$(shq "$share/rc")
EOF
    } >"$share/guest.sh"
    boot_vm "$share/guest.sh" "$share" 1200
    [ -f "$share/rc" ] || { cat "$share/wineboot.log" >&2 2>/dev/null || true; vm_failure "$share" "the Wine prefix was not made"; }
    mkdir -p "$prefix.new"
    tar -C "$prefix.new" -xf "$share/prefix.tar"
    rm -rf "$share"
  fi
  [ -f "$prefix.new/system.reg" ] || { log "wineboot made no prefix"; exit 1; }
  wine_version >"$prefix.new/.zarn-wine"
  mv "$prefix.new" "$prefix"
}

# --- a run -------------------------------------------------------------------------------------
# check_probe RC OUTPUT-FILE: whether the probe's exit code and words came through unchanged.
check_probe() {
  local rc=$1 out=$2
  if [ "$rc" != 3 ] || ! grep -qF "probe: 2 arguments, first [two words]" "$out"; then
    log "the runner does not pass arguments, output and exit code through: probe exit $rc, output:"
    cat "$out" >&2
    return 1
  fi
}

run_program() {
  local limit=$1 probe=$2; shift 2
  local prog=$1; shift
  prepare
  if host_runs_i386; then
    local rc=0 probe_rc=0 probe_ok=yes probe_out
    if [ -n "$probe" ]; then
      probe_out=$(mktemp)
      env "${WINE_ENV[@]}" WINEPREFIX="$prefix" timeout -k 10 "$limit" wine "$probe" "${PROBE_ARGS[@]}" \
        >"$probe_out" 2>&1 || probe_rc=$?
      check_probe "$probe_rc" "$probe_out" || probe_ok=no
      rm -f "$probe_out"
    fi
    local xvfb=""
    if [ -n "${ZARN_WIN32_OUTPUT:-}" ]; then
      mkdir -p "$ZARN_WIN32_OUTPUT"
      export ZARN_OUTPUT_DIR
      ZARN_OUTPUT_DIR=$(windows_path "$ZARN_WIN32_OUTPUT")
    fi
    if [ "${ZARN_WIN32_DISPLAY:-0}" = 1 ]; then
      Xvfb :77 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb=$!
      export DISPLAY=:77
      for _ in $(seq 100); do [ -e /tmp/.X11-unix/X77 ] && break; sleep 0.2; done
    fi
    env "${WINE_ENV[@]}" WINEPREFIX="$prefix" timeout -k 10 "$limit" wine "$prog" "$@" || rc=$?
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    [ "$probe_ok" = yes ] || exit "$RUNNER_FAILURE"
    exit "$rc"
  fi
  ensure_vm_files
  mkdir -p "$cache/runs"
  local share
  share=$(mktemp -d "$cache/runs/run.XXXXXX")
  {
    guest_head
    echo "export WINEPREFIX=$(shq "$prefix")"
    local v
    while IFS= read -r v; do
      case "$v" in ZARN_WIN32_*) continue ;; esac
      echo "export $v=$(shq "${!v}")"
    done < <(compgen -e | grep '^ZARN_' || true)
    if [ -n "${ZARN_WIN32_OUTPUT:-}" ]; then
      mkdir -p "$share/output"
      echo "export ZARN_OUTPUT_DIR=$(shq "$(windows_path "$share/output")")"
    fi
    echo "cd $(shq "$(pwd)") || exit 1"
    display_head
    local a
    if [ -n "$probe" ]; then
      printf 'timeout -k 10 %s wine' "$limit"
      for a in "$probe" "${PROBE_ARGS[@]}"; do printf ' %s' "$(shq "$a")"; done
      echo " >$(shq "$share/probe.out") 2>&1"
      echo "echo \$? >$(shq "$share/probe.rc")"
    fi
    printf 'timeout -k 10 %s wine' "$limit"
    for a in "$prog" "$@"; do printf ' %s' "$(shq "$a")"; done
    echo " >$(shq "$share/stdout") 2>$(shq "$share/stderr")"
    echo "echo \$? >$(shq "$share/rc")"
    # Ending the server at once instead of waiting for it to time out saves seconds a run.
    echo "wineserver -k 2>/dev/null"
  } >"$share/guest.sh"
  boot_vm "$share/guest.sh" "$share" $((limit + 120))
  [ -f "$share/rc" ] || vm_failure "$share" "the program's exit code did not come back"
  cat "$share/stdout"
  cat "$share/stderr" >&2
  local rc probe_ok=yes
  rc=$(cat "$share/rc")
  if [ -n "${ZARN_WIN32_OUTPUT:-}" ]; then
    mkdir -p "$ZARN_WIN32_OUTPUT"
    cp -R "$share/output/." "$ZARN_WIN32_OUTPUT/"
  fi
  if [ -n "$probe" ]; then
    check_probe "$(cat "$share/probe.rc" 2>/dev/null || echo none)" "$share/probe.out" || probe_ok=no
  fi
  rm -rf "$share"
  [ "$probe_ok" = yes ] || exit "$RUNNER_FAILURE"
  exit "$rc"
}

limit=900
probe=""
while :; do
  case "${1:-}" in
    --prepare) prepare; exit 0 ;;
    --timeout) limit=$2; shift 2 ;;
    --probe) probe=$2; shift 2 ;;
    --display) export ZARN_WIN32_DISPLAY=1; shift ;;
    "") sed -n '2,24p' "$0"; exit 2 ;;
    *) break ;;
  esac
done
run_program "$limit" "$probe" "$@"
