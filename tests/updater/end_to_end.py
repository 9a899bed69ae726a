#!/usr/bin/env python3
"""The real ZarnXUpdateManager on real files, as a maker and a user run them.

The maker makes a root key, a release key and a freshness key with zarnx-sign, has the root
endorse the other two, publishes a 3 MB setup file, its version record and the signed statement
on a TLS server on loopback (a test CA made for the run); an installed copy of
the updater with its settings file beside it runs unattended (--unattended: check, accept,
close) up to the hand-over to the desktop, which a stand-in xdg-open records. Then the maker's
site is attacked (an older statement replayed, the setup file swapped) and the same program
must start nothing. Downloads land in the user's private cache folder, never beside the
program; a second updater started while one runs says so and ends; a download killed with
SIGKILL leaves a partial file that the next start removes. Exits non-zero on the first thing
that is not as it should be.
"""
import argparse
import os
import shutil
import signal
import stat
import subprocess
import sys
import time

parser = argparse.ArgumentParser()
for name in ("updater", "sign", "engine", "server", "work"):
    parser.add_argument("--" + name, required=True)
args = parser.parse_args()

WORK = os.path.abspath(args.work)
SITE, APP, BIN, CERTS, HOME = (os.path.join(WORK, d) for d in ("site", "app", "bin", "certs", "home"))
ROOT_KEY, RELEASE_KEY, FRESH_KEY = (os.path.join(WORK, k) for k in ("root.key", "release.key", "fresh.key"))
KEYS = os.path.join(WORK, "keys.txt")
HANDED = os.path.join(WORK, "handed-over")
DOWNLOADS = os.path.join(HOME, ".cache", "ZarnX", "ZarnXUpdateManager")


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def sign(*arguments):
    result = subprocess.run([args.sign, *arguments], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        fail("zarnx-sign %s: %s" % (" ".join(arguments), result.stderr))
    return result.stdout


def publish(version, setup_bytes, serial, served_bytes=None, mode="ok"):
    """The maker's steps for one release; `served_bytes` replaces the setup file afterwards."""
    setup = os.path.join(SITE, "setup300.exe")
    with open(setup, "wb") as f:
        f.write(setup_bytes)
    url = "https://127.0.0.1:%d/%s/setup300.exe" % (TLS_PORT, mode)
    sign("record", os.path.join(SITE, "ZARNX_VERSION.txt"), version, url, setup)
    sign("release", os.path.join(SITE, "ZARNX_VERSION.txt"), setup, "--keys", KEYS,
         "--key", RELEASE_KEY, "--freshness-key", FRESH_KEY, "--serial", str(serial),
         "--expires-in", "1")
    if served_bytes is not None:
        with open(setup + ".new", "wb") as f:
            f.write(served_bytes)
        os.replace(setup + ".new", setup)


def updater_environment():
    env = {key: value for key, value in os.environ.items()
           if key.lower() not in ("http_proxy", "https_proxy", "all_proxy", "no_proxy")}
    env.update(PATH=BIN + os.pathsep + env.get("PATH", "/usr/bin:/bin"), HOME=HOME,
               QT_QPA_PLATFORM="offscreen", LC_ALL="C", XDG_CONFIG_HOME=os.path.join(HOME, ".config"),
               XDG_CACHE_HOME=os.path.join(HOME, ".cache"))
    return env


def start_updater():
    return subprocess.Popen([os.path.join(APP, "ZarnXUpdateManager"), "--unattended"],
                            env=updater_environment(), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def part_files():
    if not os.path.isdir(DOWNLOADS):
        return []
    return [name for name in os.listdir(DOWNLOADS) if name.endswith(".part")]


def run_updater():
    for suffix in (".txt", ".bin"):
        if os.path.exists(HANDED + suffix):
            os.remove(HANDED + suffix)
    result = subprocess.run([os.path.join(APP, "ZarnXUpdateManager"), "--unattended"],
                            env=updater_environment(), capture_output=True, text=True,
                            timeout=120, check=False)
    print("  updater exit %d: %s" % (result.returncode, result.stdout.strip()))
    return result


def handed_over(wait):
    deadline = time.time() + wait
    while time.time() < deadline:
        if os.path.exists(HANDED + ".bin") and os.path.exists(HANDED + ".txt"):
            time.sleep(0.2)  # the stand-in's copy may still be running
            with open(HANDED + ".txt") as f, open(HANDED + ".bin", "rb") as g:
                return f.read().strip(), g.read()
        time.sleep(0.1)
    return None


shutil.rmtree(WORK, ignore_errors=True)
for folder in (SITE, APP, BIN, HOME):
    os.makedirs(folder)

server = subprocess.Popen(["/usr/bin/python3", args.server, SITE, "--tls", CERTS],
                          stdout=subprocess.PIPE, text=True)
try:
    _, TLS_PORT, _ = (int(port) for port in server.stdout.readline().split())

    # The maker's keys: owner-only; the root's public line for the settings.
    public_line = sign("keygen", ROOT_KEY).strip()
    if stat.S_IMODE(os.stat(ROOT_KEY).st_mode) != 0o600:
        fail("the secret key file is not owner-only")
    release_public = sign("keygen", RELEASE_KEY).strip()
    fresh_public = sign("keygen", FRESH_KEY).strip()
    sign("keys", KEYS, "--root", ROOT_KEY, "--release", release_public, "--freshness", fresh_public)

    # The installed updater: a copy of the program, its settings file beside it.
    shutil.copy(args.updater, os.path.join(APP, "ZarnXUpdateManager"))
    with open(os.path.join(APP, "ZarnXUpdateManager.ini"), "w") as f:
        f.write("[Settings]\nUpdateURL=https://127.0.0.1:%d/ok/\n%s\nCAFile=%s\n"
                "EngineComponent=%s\nConnectTimeout=5\nStallTimeout=5\n"
                % (TLS_PORT, public_line, os.path.join(CERTS, "ca.pem"), args.engine))
    # The desktop's default action, recorded instead of run.
    stub = os.path.join(BIN, "xdg-open")
    with open(stub, "w") as f:
        f.write('#!/bin/sh\ncp "$1" "%s.bin.part" && mv "%s.bin.part" "%s.bin"\n'
                'printf "%%s\\n" "$1" > "%s.txt"\n' % (HANDED, HANDED, HANDED, HANDED))
    os.chmod(stub, 0o755)

    setup = os.urandom(3 * 1000 * 1000 + 123)
    # An earlier release, kept to be replayed later.
    publish("2.5", os.urandom(1000), serial=900)
    old_files = {}
    for name in ("ZARNX_VERSION.txt", "ZARNX_VERSION.txt.statement", "setup300.exe"):
        with open(os.path.join(SITE, name), "rb") as f:
            old_files[name] = f.read()
    time.sleep(1.1)  # the next statement is signed a second later
    print("1. a signed 3.0 release over TLS: downloaded, verified and handed over")
    publish("3.0", setup, serial=1000)
    result = run_updater()
    if result.returncode != 0 or "DOWNLOAD COMPLETED.." not in result.stdout:
        fail("the update did not complete: %s %s" % (result.stdout, result.stderr))
    got = handed_over(10)
    if got is None:
        fail("nothing was handed over to the desktop")
    saved = os.path.join(DOWNLOADS, "setup300.exe")
    if got[0] != saved or got[1] != setup:
        fail("the hand-over was %s with %d bytes" % (got[0], len(got[1])))
    if stat.S_IMODE(os.stat(DOWNLOADS).st_mode) != 0o700:
        fail("the download folder is not for the user alone")
    if os.path.exists(os.path.join(APP, "setup300.exe")):
        fail("the download went to the program's folder")
    with open(os.path.join(APP, "ZarnXUpdateManager.ini")) as f:
        if "HighestSerial=1000" not in f.read():
            fail("the accepted serial was not remembered")

    print("2. an older signed statement replayed: refused, nothing started")
    current_files = {}
    for name, data in old_files.items():
        with open(os.path.join(SITE, name), "rb") as f:
            current_files[name] = f.read()
        with open(os.path.join(SITE, name), "wb") as f:
            f.write(data)
    result = run_updater()
    if result.returncode == 0 or "UPDATE RECORD OUTDATED" not in result.stdout or handed_over(2):
        fail("a replayed statement was not refused")
    for name, data in current_files.items():
        with open(os.path.join(SITE, name), "wb") as f:
            f.write(data)

    print("3. the signed setup file swapped for another of the same size: refused, nothing started")
    publish("3.1", setup, serial=1100, served_bytes=os.urandom(len(setup)))
    result = run_updater()
    if result.returncode == 0 or "DOWNLOAD FAILED.." not in result.stdout or handed_over(2):
        fail("a swapped setup file was not refused")
    with open(saved, "rb") as f:
        if f.read() != setup:
            fail("the refused download touched the earlier file")

    print("4. nothing newer than the installed 1.0: no update, nothing started")
    publish("1.0", setup, serial=1200)
    result = run_updater()
    if result.returncode != 0 or "NO UPDATE AVAILABLE" not in result.stdout or handed_over(2):
        fail("an equal version was not 'no update'")
    print("5. a second updater while one downloads: it says one is running and ends")
    publish("3.2", setup, serial=1300, mode="slow")
    first = start_updater()
    deadline = time.time() + 30
    while not part_files() and time.time() < deadline and first.poll() is None:
        time.sleep(0.05)
    if not part_files():
        fail("the first updater did not start downloading")
    second = run_updater()
    if second.returncode != 3 or "UPDATER ALREADY RUNNING" not in second.stdout:
        fail("the second updater did not say that one is running")

    print("6. the download killed with SIGKILL: the next start removes its partial file")
    first.send_signal(signal.SIGKILL)
    first.wait()
    if not part_files():
        fail("the killed download left no partial file to clean up")
    publish("3.2", setup, serial=1400)
    result = run_updater()
    if result.returncode != 0 or part_files():
        fail("the stale partial file was not removed: %s" % part_files())
    if handed_over(10) is None:
        fail("the update after the clean-up was not handed over")
    print("end to end: all as expected")
finally:
    server.kill()
    server.wait()
