#!/usr/bin/env python3
"""The Windows updater under Wine, end to end, in one run of the Win32 runner (one VM boot).

On the host: the maker's keys and signed sites are made with the Linux zarnx-sign; each case
gets an installed copy of ZarnXUpdateManager.exe with its DLLs, the test engine component and a
settings file. Inside Wine: updater_driver.exe starts a web server on loopback and runs each
copy unattended (see updater_driver.cpp). The setup file served is setup_stub.exe, which marks
that it was started.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

parser = argparse.ArgumentParser()
for name in ("sign", "updater_dir", "driver", "setup_stub", "runner", "work"):
    parser.add_argument("--" + name.replace("_", "-"), required=True)
args = parser.parse_args()

PORT = 18080
if not os.access(args.sign, os.X_OK):
    print("SKIP: the Linux signing tool %s is not built (build the release preset first)" % args.sign)
    sys.exit(77)

shutil.rmtree(args.work, ignore_errors=True)
KEYS_DIR = os.path.join(args.work, "keys")
SITE = os.path.join(args.work, "site")
os.makedirs(KEYS_DIR)
os.makedirs(SITE)


def sign(*arguments):
    result = subprocess.run([args.sign, *arguments], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit("zarnx-sign %s: %s" % (" ".join(arguments), result.stderr))
    return result.stdout


def maker(name):
    """A maker's root, release and freshness keys; returns (public line, keys file, release, fresh)."""
    root, release, fresh = (os.path.join(KEYS_DIR, "%s-%s.key" % (name, role))
                            for role in ("root", "release", "fresh"))
    public_line = sign("keygen", root).strip().splitlines()[0]
    release_public = sign("keygen", release).strip().splitlines()[0].split("=", 1)[1]
    fresh_public = sign("keygen", fresh).strip().splitlines()[0].split("=", 1)[1]
    keys = os.path.join(KEYS_DIR, name + ".keys")
    sign("keys", keys, "--root", root, "--release", release_public, "--freshness", fresh_public)
    return public_line, keys, release, fresh


def publish(site, version, setup_name, setup_bytes, signer, served_bytes=None):
    folder = os.path.join(SITE, site)
    os.makedirs(folder, exist_ok=True)
    setup = os.path.join(folder, setup_name)
    with open(setup, "wb") as f:
        f.write(setup_bytes)
    url = "http://127.0.0.1:%d/%s/%s" % (PORT, site, setup_name)
    record = os.path.join(folder, "ZARNX_VERSION.txt")
    sign("record", record, version, url, setup)
    _, keys, release, fresh = signer
    sign("release", record, setup, "--keys", keys, "--key", release, "--freshness-key", fresh,
         "--serial", "1000", "--expires-in", "1")
    if served_bytes is not None:
        with open(setup, "wb") as f:
            f.write(served_bytes)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def install(case, site, trusted_line):
    app = os.path.join(args.work, "apps", case)
    os.makedirs(app)
    for name in ("ZarnXUpdateManager.exe", "ZarnXEngine.dll", "libgcrypt-20.dll", "libgpg-error-0.dll"):
        shutil.copy(os.path.join(args.updater_dir, name), app)
    with open(os.path.join(app, "ZarnXUpdateManager.ini"), "w") as f:
        f.write("[Settings]\r\nUpdateURL=http://127.0.0.1:%d/%s/\r\n%s\r\n"
                "EngineComponent=ZarnXEngine.dll\r\nConnectTimeout=10\r\nStallTimeout=20\r\n"
                % (PORT, site, trusted_line))
    return windows_path(app)


ours = maker("maker")
stranger = maker("stranger")
with open(args.setup_stub, "rb") as f:
    setup = f.read()
publish("honest", "3.0", "setup300.exe", setup, ours)
publish("stranger", "3.0", "setup300.exe", setup, stranger)
publish("baddigest", "3.0", "setup301.exe", setup, ours, served_bytes=setup[:-16] + b"\0" * 16)

cases = ["server|%s|%d" % (SITE, PORT)]
# name, site, engine version, exit code, state, setup started
for name, site, engine, code, state, started in (
        ("wrong-signature", "stranger", "1.0", 1, "UPDATE NOT TRUSTED", 0),
        ("wrong-digest", "baddigest", "1.0", 1, "DOWNLOAD FAILED..", 0),
        ("engine-is-newest", "honest", "3.0", 0, "NO UPDATE AVAILABLE", 0),
        ("honest", "honest", "1.5", 0, "DOWNLOAD COMPLETED..", 1)):
    app = install(name, site, ours[0])
    cases.append("case|%s|%s|%s|%d|%s|%d" % (name, app, engine, code, state, started))
cases_file = os.path.join(args.work, "cases.txt")
with open(cases_file, "w") as f:
    f.write("\n".join(cases) + "\n")

start = time.time()
result = subprocess.run([args.runner, "--timeout", "900", args.driver, windows_path(cases_file)],
                        cwd=args.work, check=False)
print("the Windows leg took %.0f s" % (time.time() - start))
sys.exit(result.returncode)
