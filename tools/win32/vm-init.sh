#!/bin/busybox sh
# The init of the Win32 test VM. The host's root is shared read-only over 9p and put under a tmpfs
# overlay, so the guest runs the host's own Wine on the host's files at the same paths. The host
# passes a shell script to run (zarn.run=) inside a writable share (zarn.share=), where the
# script leaves its output; the VM powers off when the script ends.
/bin/busybox --install -s /bin
export PATH=/bin
mkdir -p /proc /sys /dev
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
exec </dev/console >/dev/console 2>&1

say() { echo "zarn-vm: $*"; }
fail() { say "$*"; sync; poweroff -f; }

for m in $(cat /modules/order); do
  insmod "/modules/$m" || fail "cannot load module $m"
done

run= share=
for arg in $(cat /proc/cmdline); do
  case "$arg" in
    zarn.run=*) run=${arg#zarn.run=} ;;
    zarn.share=*) share=${arg#zarn.share=} ;;
  esac
done
[ -n "$run" ] && [ -n "$share" ] || fail "no zarn.run= or zarn.share= on the kernel command line"

mkdir -p /lower /rw /newroot
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,cache=loose,ro hostroot /lower \
  || fail "cannot mount the host's root"
mount -t tmpfs -o size=75% tmpfs /rw || fail "cannot mount the tmpfs"
mkdir -p /rw/upper /rw/work
mount -t overlay overlay -o lowerdir=/lower,upperdir=/rw/upper,workdir=/rw/work /newroot \
  || fail "cannot mount the overlay"
mount -t proc proc /newroot/proc
mount -t sysfs sys /newroot/sys
mount -t devtmpfs dev /newroot/dev
mkdir -p /newroot/dev/pts /newroot/dev/shm
mount -t devpts devpts /newroot/dev/pts
mount -t tmpfs tmpfs /newroot/dev/shm
# The host's /tmp stays visible (a build or checkout may live there); only Wine's and X's socket
# folders of the host are hidden, so the guest's wineserver starts clean.
rm -rf /newroot/tmp/.wine-* /newroot/tmp/.X11-unix /newroot/tmp/.X*-lock 2>/dev/null
mount -t tmpfs tmpfs /newroot/run
mkdir -p "/newroot$share"
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 share "/newroot$share" \
  || fail "cannot mount the result share"

# Loopback is not up by itself; tests serve files to the programs on 127.0.0.1.
ifconfig lo 127.0.0.1 up || say "cannot bring up the loopback interface"

say "running $run"
chroot /newroot /bin/sh "$run"
say "script ended with $?"
umount "/newroot$share"
sync
poweroff -f
