#!/usr/bin/env python3
"""The Windows updater under Wine, end to end, in one run of the Win32 runner (one VM boot).

On the host: the maker's keys and signed sites are made with the Linux zarnx-sign; each case
gets an installed copy of ZarnXUpdateManager.exe with its DLLs, the test engine component and a
settings file. Inside Wine: updater_driver.exe starts web servers on loopback (http, and https
with certificates from a CA made here) and runs each copy unattended (see updater_driver.cpp).
The setup file served is setup_stub.exe, which marks that it was started. Last, one copy runs
with its window on the VM's Xvfb display, and pictures of it are saved (--pictures).
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

parser = argparse.ArgumentParser()
for name in ("sign", "updater_dir", "driver", "setup_stub", "certificate_test", "runner", "work",
             "pictures"):
    parser.add_argument("--" + name.replace("_", "-"), required=True)
args = parser.parse_args()

PORT = 18080
TLS_PORT = 18443             # a certificate for localhost from the test CA
TLS_WRONG_NAME_PORT = 18444  # a certificate from the test CA for another name
if not os.access(args.sign, os.X_OK):
    # ./run test builds the release preset first; run alone, this test says what it needs.
    sys.exit("the Linux signing tool %s is not built: build the release preset first" % args.sign)

shutil.rmtree(args.work, ignore_errors=True)
KEYS_DIR = os.path.join(args.work, "keys")
SITE = os.path.join(args.work, "site")
TLS_DIR = os.path.join(args.work, "tls")
for folder in (KEYS_DIR, SITE, TLS_DIR):
    os.makedirs(folder)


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


def publish(site, version, setup_name, setup_bytes, signer, served_bytes=None, signed_at=None):
    folder = os.path.join(SITE, site)
    os.makedirs(folder, exist_ok=True)
    setup = os.path.join(folder, setup_name)
    with open(setup, "wb") as f:
        f.write(setup_bytes)
    url = "%s%s/%s" % (site_address(site), site, setup_name)
    record = os.path.join(folder, "ZARNX_VERSION.txt")
    sign("record", record, version, url, setup)
    _, keys, release, fresh = signer
    dated = ["--signed-at", signed_at] if signed_at else []
    sign("release", record, setup, "--keys", keys, "--key", release, "--freshness-key", fresh,
         "--serial", "1000", "--expires-in", "1", *dated)
    if served_bytes is not None:
        with open(setup, "wb") as f:
            f.write(served_bytes)


def site_address(site, port=None):
    """Sites named tls* are served over https (on localhost: the certificates name it)."""
    if site.startswith("tls"):
        return "https://localhost:%d/" % (port or TLS_PORT)
    return "http://127.0.0.1:%d/" % PORT


def openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, capture_output=True)


def make_ca(name):
    key, cert = os.path.join(TLS_DIR, name + ".key"), os.path.join(TLS_DIR, name + ".pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
            "-days", "2", "-subj", "/CN=ZarnX test CA " + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, cert


def make_server_certificate(name, host, ca, days="2"):
    """A web server's key and chain (its certificate, then the CA's) for `host`."""
    key, csr, cert = (os.path.join(TLS_DIR, name + suffix) for suffix in (".key", ".csr", ".pem"))
    extensions = os.path.join(TLS_DIR, name + ".ext")
    with open(extensions, "w") as f:
        f.write("subjectAltName=DNS:%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n" % host)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=" + host)
    openssl("x509", "-req", "-in", csr, "-CA", ca[1], "-CAkey", ca[0], "-CAcreateserial",
            "-out", cert, "-days", days, "-extfile", extensions)
    chain = os.path.join(TLS_DIR, name + "-chain.pem")
    with open(chain, "w") as out:
        for part in (cert, ca[1]):
            with open(part) as f:
                out.write(f.read())
    return chain, key


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def install(case, site, trusted_line, port=None, ca_file=None):
    app = os.path.join(args.work, "apps", case)
    os.makedirs(app)
    for name in ("ZarnXUpdateManager.exe", "ZarnXEngine.dll", "libgcrypt-20.dll", "libgpg-error-0.dll"):
        shutil.copy(os.path.join(args.updater_dir, name), app)
    ca_line = ""
    if ca_file:
        shutil.copy(ca_file, os.path.join(app, "update-ca.pem"))
        ca_line = "CAFile=update-ca.pem\r\n"
    with open(os.path.join(app, "ZarnXUpdateManager.ini"), "w") as f:
        f.write("[Settings]\r\nUpdateURL=%s%s/\r\n%s\r\n%s"
                "EngineComponent=ZarnXEngine.dll\r\nConnectTimeout=10\r\nStallTimeout=20\r\n"
                % (site_address(site, port), site, trusted_line, ca_line))
    return windows_path(app)


ours = maker("maker")
stranger = maker("stranger")
with open(args.setup_stub, "rb") as f:
    setup = f.read()
publish("honest", "3.0", "setup300.exe", setup, ours)
publish("stranger", "3.0", "setup300.exe", setup, stranger)
publish("baddigest", "3.0", "setup301.exe", setup, ours, served_bytes=setup[:-16] + b"\0" * 16)
# Signed two days ago and believed for one: expired a day ago.
two_days_ago = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(time.time() - 2 * 86400))
publish("expired", "3.0", "setup300.exe", setup, ours, signed_at=two_days_ago)

publish("tls", "3.0", "setup300.exe", setup, ours)

# TLS: the update host's certificate comes from a CA made here, which only the settings name.
test_ca = make_ca("test-ca")
other_ca = make_ca("other-ca")
good_chain = make_server_certificate("localhost", "localhost", test_ca)
wrong_name_chain = make_server_certificate("elsewhere", "elsewhere.example", test_ca)
tls_server = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tls_site_server.py")

cases = ["server|%s|%d" % (SITE, PORT)]
for port, (chain, key) in ((TLS_PORT, good_chain), (TLS_WRONG_NAME_PORT, wrong_name_chain)):
    cases.append("tls-server|%s|%d|%s|%s|%s" % (SITE, port, tls_server, chain, key))
REFUSED_CERTIFICATE = "certificate is not trusted"

# The updater's own look at a certificate, without a handshake before it (Wine's refuses some
# of these first): chain the server sends, CA file, host, verdict or words of the refusal.
expired_chain = make_server_certificate("expired", "localhost", test_ca, days="-1")
both_cas = os.path.join(TLS_DIR, "both-cas.pem")
not_pem = os.path.join(TLS_DIR, "not-pem.pem")
broken_pem = os.path.join(TLS_DIR, "broken.pem")
with open(both_cas, "w") as out:
    for ca in (other_ca, test_ca):
        with open(ca[1]) as f:
            out.write(f.read())
with open(not_pem, "w") as f:
    f.write("PublicKey=not a certificate\n")
with open(broken_pem, "w") as f:
    f.write("-----BEGIN CERTIFICATE-----\nTUlJQm9uZQ==\n-----END CERTIFICATE-----\n")
leaf_only = os.path.join(TLS_DIR, "localhost.pem")
certificate_table = os.path.join(args.work, "certificates.txt")
with open(certificate_table, "w") as f:
    for chain, ca_file, host, verdict in (
            (good_chain[0], test_ca[1], "localhost", "trusted"),
            (leaf_only, test_ca[1], "localhost", "trusted"),  # the file completes the chain
            (good_chain[0], both_cas, "localhost", "trusted"),
            (good_chain[0], test_ca[1], "elsewhere.example", "does not name this server"),
            (wrong_name_chain[0], test_ca[1], "localhost", "does not name this server"),
            (good_chain[0], other_ca[1], "localhost", "not issued by a trusted authority"),
            (leaf_only, other_ca[1], "localhost", "not issued by a trusted authority"),
            (expired_chain[0], test_ca[1], "localhost", "expired"),
            (good_chain[0], not_pem, "localhost", "CA file: "),
            (good_chain[0], broken_pem, "localhost", "CA file: ")):
        f.write("|".join((windows_path(chain), windows_path(ca_file), host, verdict)) + "\n")
cases.append("program|certificates|\"%s\" %s" % (windows_path(args.certificate_test),
                                                 windows_path(certificate_table)))
# name, site, engine version, exit code, state, setup started, text in the state,
# port (None: the site's own), CA file in the settings
for name, site, engine, code, state, started, says, port, ca_file in (
        ("wrong-signature", "stranger", "1.0", 1, "UPDATE NOT TRUSTED", 0, "", None, None),
        ("wrong-digest", "baddigest", "1.0", 1, "DOWNLOAD FAILED..", 0, "", None, None),
        ("expired-statement", "expired", "1.0", 1, "UPDATE RECORD EXPIRED", 0, "", None, None),
        ("engine-is-newest", "honest", "3.0", 0, "NO UPDATE AVAILABLE", 0, "", None, None),
        ("honest", "honest", "1.5", 0, "DOWNLOAD COMPLETED..", 1, "", None, None),
        ("tls-with-its-ca", "tls", "1.5", 0, "DOWNLOAD COMPLETED..", 1, "", None, test_ca[1]),
        ("tls-without-ca", "tls", "1.5", 1, "UPDATE SERVER ERROR", 0, "", None, None),
        ("tls-another-ca", "tls", "1.5", 1, "UPDATE SERVER ERROR", 0, REFUSED_CERTIFICATE,
         None, other_ca[1]),
        # Refused by the handshake itself (only the unknown root is let through), so the words
        # are the system's, not the updater's own check.
        ("tls-wrong-host-name", "tls", "1.5", 1, "UPDATE SERVER ERROR", 0, "", TLS_WRONG_NAME_PORT,
         test_ca[1])):
    app = install(name, site, ours[0], port, ca_file)
    cases.append("case|%s|%s|%s|%d|%s|%d%s" % (name, app, engine, code, state, started,
                                                "|" + says if says else ""))
# Last, the window itself on the VM's own display: pictures as it opens and after a check that
# finds no newer version.
shutil.rmtree(args.pictures, ignore_errors=True)
os.makedirs(args.pictures)
cases.append("window|%s|3.0|%%ZARN_OUTPUT_DIR%%" % install("window", "honest", ours[0]))
cases_file = os.path.join(args.work, "cases.txt")
with open(cases_file, "w") as f:
    f.write("\n".join(cases) + "\n")

start = time.time()
result = subprocess.run([args.runner, "--timeout", "900", args.driver, windows_path(cases_file)],
                        cwd=args.work, check=False,
                        env=dict(os.environ, ZARN_WIN32_DISPLAY="1", ZARN_WIN32_OUTPUT=args.pictures))
print("the Windows leg took %.0f s" % (time.time() - start))
pictures_good = True
for name in ("updater-window.png", "updater-window-after-check.png"):
    path = os.path.join(args.pictures, name)
    head = b""
    if os.path.exists(path):
        with open(path, "rb") as f:
            head = f.read(24)
    good = head[:8] == b"\x89PNG\r\n\x1a\n" and int.from_bytes(head[16:20], "big") > 100
    pictures_good = pictures_good and good
    print("%s %s" % (path, "saved" if good else "MISSING or not a window's picture"))
sys.exit(result.returncode or (0 if pictures_good else 1))
