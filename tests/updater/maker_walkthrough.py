#!/usr/bin/env python3
"""The maker's walkthrough of the updater's README, run with the README's own commands.

Every block marked "<!-- walkthrough: NAME -->" in the README is run as it stands (bash, in the
maker's folder, zarnx-sign on the PATH), with only the example address replaced by a TLS server
on loopback (a test CA made for the run). After each step the published files go to the served
folder and the real ZarnXUpdateManager, installed with settings naming the root key, runs
unattended: what it accepts, and what it must now refuse (replays of what came before), is
checked. Prints each scenario and its outcome; exits non-zero on the first one that is not as
it should be.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

parser = argparse.ArgumentParser()
for name in ("updater", "sign", "engine", "server", "readme", "work"):
    parser.add_argument("--" + name, required=True)
args = parser.parse_args()
for name in ("updater", "sign", "engine", "server", "readme"):
    setattr(args, name, os.path.abspath(getattr(args, name)))

WORK = os.path.abspath(args.work)
MAKER, SITE, APP, BIN, CERTS, HOME = (os.path.join(WORK, d) for d in
                                      ("maker", "site", "app", "bin", "certs", "home"))
HANDED = os.path.join(WORK, "handed-over")
EXAMPLE_ADDRESS = "https://updates.example.com/zarnx/"
PUBLISHED = ("ZARNX_VERSION.txt", "ZARNX_VERSION.txt.statement", "setup200.exe")


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def readme_blocks():
    with open(args.readme) as f:
        text = f.read()
    blocks = dict(re.findall(r"<!-- walkthrough: (\w+) -->\n```sh\n(.*?)```", text, re.S))
    for name in ("keys", "release", "refresh", "rotate", "revoke", "recover", "root"):
        if name not in blocks:
            fail("the README has no walkthrough block '%s'" % name)
    return blocks


def maker_environment():
    env = {key: value for key, value in os.environ.items()
           if key.lower() not in ("http_proxy", "https_proxy", "all_proxy", "no_proxy")}
    env.update(PATH=BIN + os.pathsep + env.get("PATH", "/usr/bin:/bin"), HOME=HOME, LC_ALL="C")
    return env


def run_block(name, expect_ok=True):
    """One README block, as pasted into a shell in the maker's folder."""
    script = BLOCKS[name].replace(EXAMPLE_ADDRESS, SITE_ADDRESS)
    result = subprocess.run(["bash", "-e", "-c", script], cwd=MAKER, env=maker_environment(),
                            capture_output=True, text=True, check=False)
    if expect_ok and result.returncode != 0:
        fail("README block '%s': %s%s" % (name, result.stdout, result.stderr))
    return result


def sign(*arguments, expect_ok=True):
    result = subprocess.run([args.sign, *arguments], cwd=MAKER, env=maker_environment(),
                            capture_output=True, text=True, check=False)
    if expect_ok != (result.returncode == 0):
        fail("zarnx-sign %s: %s%s" % (" ".join(arguments), result.stdout, result.stderr))
    return result


def pub(key_file):
    return sign("pubkey", key_file).stdout.strip()


def publish(files=PUBLISHED):
    for name in files:
        shutil.copy(os.path.join(MAKER, name), os.path.join(SITE, name + ".upload"))
        os.replace(os.path.join(SITE, name + ".upload"), os.path.join(SITE, name))


def snapshot():
    return {name: open(os.path.join(SITE, name), "rb").read() for name in PUBLISHED}


def serve(files):
    for name, data in files.items():
        with open(os.path.join(SITE, name), "wb") as f:
            f.write(data)


def run_updater():
    for suffix in (".txt", ".bin"):
        if os.path.exists(HANDED + suffix):
            os.remove(HANDED + suffix)
    env = maker_environment()
    env.update(QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=os.path.join(HOME, ".config"),
               XDG_CACHE_HOME=os.path.join(HOME, ".cache"))
    result = subprocess.run([os.path.join(APP, "ZarnXUpdateManager"), "--unattended"], env=env,
                            capture_output=True, text=True, timeout=120, check=False)
    return result.returncode, result.stdout.strip()


def handed_over_bytes():
    deadline = time.time() + 10
    while time.time() < deadline:
        if os.path.exists(HANDED + ".bin") and os.path.exists(HANDED + ".txt"):
            time.sleep(0.2)
            with open(HANDED + ".bin", "rb") as f:
                return f.read()
        time.sleep(0.1)
    return None


def expect_update(what):
    status, shown = run_updater()
    if status != 0 or "DOWNLOAD COMPLETED.." not in shown or handed_over_bytes() != SETUP:
        fail("%s: the updater did not take the update: %s" % (what, shown))
    print("   %s: accepted, verified and handed over" % what)


def expect_refused(what, state):
    status, shown = run_updater()
    if status == 0 or not shown.startswith(state) or os.path.exists(HANDED + ".txt"):
        fail("%s: the updater did not refuse it with %s: %s" % (what, state, shown))
    print("   %s: refused (%s)" % (what, shown[:110]))


def restore(files):
    """Back to the maker's own files, on the site and in the maker's folder."""
    serve(files)
    for name, data in files.items():
        with open(os.path.join(MAKER, name), "wb") as f:
            f.write(data)


def state_value(key):
    with open(os.path.join(APP, "ZarnXUpdateManager.ini")) as f:
        match = re.search(r"^%s=(.*)$" % key, f.read(), re.M)
    return match.group(1) if match else None


BLOCKS = readme_blocks()
shutil.rmtree(WORK, ignore_errors=True)
for folder in (MAKER, SITE, APP, BIN, HOME):
    os.makedirs(folder)
os.symlink(os.path.abspath(args.sign), os.path.join(BIN, "zarnx-sign"))
stub = os.path.join(BIN, "xdg-open")
with open(stub, "w") as f:
    f.write('#!/bin/sh\ncp "$1" "%s.bin.part" && mv "%s.bin.part" "%s.bin"\n'
            'printf "%%s\\n" "$1" > "%s.txt"\n' % (HANDED, HANDED, HANDED, HANDED))
os.chmod(stub, 0o755)

server = subprocess.Popen(["/usr/bin/python3", args.server, SITE, "--tls", CERTS],
                          stdout=subprocess.PIPE, text=True)
try:
    _, TLS_PORT, _ = (int(port) for port in server.stdout.readline().split())
    SITE_ADDRESS = "https://127.0.0.1:%d/ok/" % TLS_PORT
    SETUP = os.urandom(200 * 1000 + 7)
    with open(os.path.join(MAKER, "setup200.exe"), "wb") as f:
        f.write(SETUP)

    print("1. keys made: root, release and freshness keys, the keys section signed by the root")
    run_block("keys")
    root_line = sign("pubkey", "root.key").stdout.strip()
    shutil.copy(args.updater, os.path.join(APP, "ZarnXUpdateManager"))
    with open(os.path.join(APP, "ZarnXUpdateManager.ini"), "w") as f:
        f.write("[Settings]\nUpdateURL=%s\n%s\nCAFile=%s\nEngineComponent=%s\n"
                % (SITE_ADDRESS, root_line, os.path.join(CERTS, "ca.pem"), args.engine))
    print("   the settings name the root key only: %s" % root_line[:30])

    print("2. a release published")
    result = run_block("release")
    if "good: " not in result.stdout:
        fail("the README's verify did not say good: %s" % result.stdout)
    publish()
    expect_update("release 2.0, serial 1")
    first = snapshot()
    sign("release", "ZARNX_VERSION.txt", "setup200.exe", "--keys", "keys.txt", "--key", "release.key",
         "--freshness-key", "freshness.key", "--serial", "1", "--published",
         SITE_ADDRESS + "ZARNX_VERSION.txt.statement", "--ca-file", os.path.join(CERTS, "ca.pem"),
         expect_ok=False)
    print("   the tool refuses serial 1 again, having read the published statement by its address")

    print("3. a week of refreshes, the root and release keys put away")
    for key in ("root.key", "release.key"):
        os.rename(os.path.join(MAKER, key), os.path.join(WORK, key))
    signed_times = []
    for day in range(1, 8):
        time.sleep(1.1)  # each refresh is signed later than the one before
        run_block("refresh")
        publish(["ZARNX_VERSION.txt.statement"])
        expect_update("refresh %d" % day)
        signed_times.append(state_value("SignedTime"))
    if len(set(signed_times)) != 7 or state_value("HighestSerial") != "1":
        fail("the refreshes did not move only the signing time: %s" % signed_times)
    week_old = snapshot()
    serve(first)
    expect_refused("the release's first statement replayed after the week", "UPDATE RECORD OUTDATED")
    serve(week_old)
    for key in ("root.key", "release.key"):
        os.rename(os.path.join(WORK, key), os.path.join(MAKER, key))

    print("4. the release key rotated")
    before_rotation = snapshot()
    time.sleep(1.1)
    run_block("rotate")
    publish()
    expect_update("signed by release2.key under keys serial 2")
    if state_value("KeysSerial") != "2":
        fail("the updater did not remember the newer keys")
    sign("release", "ZARNX_VERSION.txt", "setup200.exe", "--keys", "keys.txt", "--key", "release.key",
         "--freshness-key", "freshness.key", expect_ok=False)
    print("   the tool refuses to sign with the replaced release.key")
    serve(before_rotation)
    expect_refused("the statement under the old keys replayed", "UPDATE RECORD OUTDATED")

    print("5. the freshness key revoked")
    publish()
    before_revocation = snapshot()
    time.sleep(1.1)
    run_block("revoke")
    publish()
    expect_update("refreshed by freshness2.key under keys serial 3")
    sign("refresh", "ZARNX_VERSION.txt", "--key", "freshness.key", expect_ok=False)
    print("   the tool refuses a refresh with the revoked freshness.key")
    serve(before_revocation)
    expect_refused("the last statement the revoked key signed, replayed", "UPDATE RECORD OUTDATED")
    publish()

    print("6. a serial that went too high, recovered by the root")
    time.sleep(1.1)
    sign("release", "ZARNX_VERSION.txt", "setup200.exe", "--keys", "keys.txt", "--key", "release2.key",
         "--freshness-key", "freshness2.key", "--serial", "9223372036854775807")
    publish()
    expect_update("serial 9223372036854775807 (a slip)")
    too_high = snapshot()
    sign("release", "ZARNX_VERSION.txt", "setup200.exe", "--keys", "keys.txt", "--key", "release2.key",
         "--freshness-key", "freshness2.key", expect_ok=False)
    print("   the tool cannot go higher and says how to recover")
    time.sleep(1.1)
    run_block("recover")
    publish()
    expect_update("serial 1 under keys serial 4 with reset-serials")
    if state_value("HighestSerial") != "1" or state_value("KeysSerial") != "4":
        fail("the recovery was not remembered: serial %s, keys %s"
             % (state_value("HighestSerial"), state_value("KeysSerial")))
    recovered = snapshot()
    serve(too_high)
    expect_refused("the too-high statement replayed after the recovery", "UPDATE RECORD OUTDATED")
    serve(recovered)
    time.sleep(1.1)
    sign("release", "ZARNX_VERSION.txt", "setup200.exe", "--keys", "keys.txt", "--key", "release2.key",
         "--freshness-key", "freshness2.key")
    publish()
    expect_update("the next release after the recovery, serial 2")

    print("7. the root key replaced; the settings still name root.key")
    before_root = snapshot()
    time.sleep(1.1)
    result = run_block("root")
    if "good: " not in result.stdout or "root serial 2" not in result.stdout:
        fail("the README's verify with the first root key did not walk to root serial 2: %s"
             % result.stdout)
    publish()
    expect_update("serial 3 under root serial 2, keys serial 5")
    root2 = sign("pubkey", "root2.key").stdout.strip().split("=", 1)[1]
    if state_value("RootSerial") != "2" or state_value("RootKeys") != root2:
        fail("the updater did not remember the new root keys: %s %s"
             % (state_value("RootSerial"), state_value("RootKeys")))
    if state_value("PublicKey") != root_line.split("=", 1)[1]:
        fail("the settings' PublicKey changed")
    honest = snapshot()
    serve(before_root)
    expect_refused("the statement from before the replacement, replayed", "UPDATE RECORD OUTDATED")
    sign("keys", "keys.txt", "--root", "root.key", "--release", pub("release2.key"),
         "--freshness", pub("freshness2.key"), expect_ok=False)
    print("   the tool refuses keys signed by the replaced root.key")
    # Someone holding the replaced root.key signs keys of their own, with and without the root
    # sections the site publishes.
    time.sleep(1.1)
    sign("keys", "stolen-keys.txt", "--root", "root.key", "--serial", "50",
         "--release", pub("release2.key"),
         "--freshness", pub("freshness2.key"))
    sign("release", "ZARNX_VERSION.txt", "setup200.exe", "--keys", "stolen-keys.txt", "--key",
         "release2.key", "--freshness-key", "freshness2.key", "--serial", "100")
    publish()
    expect_refused("keys signed by the replaced root.key alone", "UPDATE RECORD OUTDATED")
    with open(os.path.join(MAKER, "keys.txt")) as f:
        chain = f.read().split("keys-serial", 1)[0]
    with open(os.path.join(MAKER, "stolen-keys.txt")) as f:
        stolen = f.read()
    with open(os.path.join(MAKER, "stolen-keys.txt"), "w") as f:
        f.write(chain + stolen)
    sign("release", "ZARNX_VERSION.txt", "setup200.exe", "--keys", "stolen-keys.txt", "--key",
         "release2.key", "--freshness-key", "freshness2.key", "--serial", "101")
    publish()
    expect_refused("the same beside the published root sections", "UPDATE NOT TRUSTED")
    restore(honest)
    time.sleep(1.1)
    sign("keys", "keys.txt", "--root", "root2.key", "--release", pub("release2.key"),
         "--freshness", pub("freshness2.key"))
    sign("release", "ZARNX_VERSION.txt", "setup200.exe", "--keys", "keys.txt", "--key", "release2.key",
         "--freshness-key", "freshness2.key")
    publish()
    expect_update("keys serial 6 signed by root2.key, serial 4")
    with open(os.path.join(APP, "ZarnXUpdateManager.ini")) as f:
        settings = f.read()
    with open(os.path.join(APP, "ZarnXUpdateManager.ini"), "w") as f:
        f.write(settings.split("[State]", 1)[0])
    expect_update("a new install whose settings name root.key, walking to root2.key")
    print("maker's walkthrough: all as expected")
finally:
    server.kill()
    server.wait()
