#!/usr/bin/env python3
"""A loopback HTTP(S) server for the updater's tests and benchmark.

    loopback_server.py ROOT [--tls CERT_FOLDER]

Serves the files of ROOT and misbehaves on request; the first path component picks the
behaviour, the rest names a file under ROOT:

  /ok/NAME          the file, with its length
  /stall/NAME       accepts the request and never answers
  /trickle/NAME     the right length announced, then 10 bytes every 0.1 s (below any minimum speed)
  /drip/NAME        the right length announced, then 4 KiB every 0.1 s (above the minimum speed,
                    slow enough to meet an overall deadline)
  /slow/NAME        8 KiB every 20 ms (a transfer slow enough to cancel)
  /short/NAME       announces the file's length, sends half of it and closes
  /half/NAME        announces and sends half of the file (a clean but short body)
  /long/NAME        announces and sends the file plus 1000 bytes
  /longopen/NAME    no length announced, the file plus 1000 bytes, then closes
  /loop/N           redirects to /loop/N+1 for ever
  /redirect/K/NAME  K redirects, then the file
  /toftp/NAME       redirects to ftp:// on this host
  /tofile/NAME      redirects to file:///etc/hostname
  /away/NAME        redirects to plain http on an address outside this computer
  /tohttp/NAME      redirects to /ok/NAME on the plain http port (a downgrade when asked over TLS)
  /headers/         the request's User-Agent and cache headers, and whether it came through
                    a proxy, one a line
  /proxylog/        the CONNECT requests this server tunnelled, one a line
Signature files and signed statements (NAME.sig, NAME.manifest, NAME.statement) are always
served as /ok/ would, so each behaviour hits the file it is meant for. Anything else is 404.

The server is also a forward proxy for the tests: a request in absolute form
("GET http://127.0.0.1:PORT/ok/NAME") is served as if asked directly, and CONNECT opens a tunnel
to a loopback port.

With --tls, it makes a test certificate authority in CERT_FOLDER (ca.pem; openssl from Debian,
P-256 keys, valid for two days) and two server certificates signed by it: one for 127.0.0.1 and
localhost, one for another name (wrong.invalid). It then serves the same files over TLS with each.
Prints the ports on the first line of standard output: "PLAIN" or "PLAIN TLS WRONG_NAME_TLS".
"""
import os
import select
import socket
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
PLAIN_PORT = [0]
PROXY_LOG = []
PROXY_LOG_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def setup(self):
        super().setup()
        self.proxied = False
        self.broken = False
        # TLS handshakes happen here, on the request's own thread, so a client that stalls or
        # refuses the certificate never holds up the accepting thread.
        if isinstance(self.request, ssl.SSLSocket):
            try:
                self.request.settimeout(10)
                self.request.do_handshake()
                self.request.settimeout(None)
            except (ssl.SSLError, OSError):
                self.broken = True

    def handle(self):
        if self.broken:
            return
        try:
            super().handle()
        except (ssl.SSLError, OSError):
            pass

    def finish(self):
        try:
            super().finish()
        except (ssl.SSLError, OSError):
            pass

    def file_path(self, name):
        path = os.path.realpath(os.path.join(ROOT, name))
        if not path.startswith(ROOT + os.sep) or not os.path.isfile(path):
            return None
        return path

    def head(self, status, length=None, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        for key, value in extra:
            self.send_header(key, value)
        self.end_headers()

    def redirect(self, location):
        self.head(302, 0, [("Location", location)])

    def not_found(self):
        self.head(404, 0)

    def do_GET(self):
        path = self.path
        if path.startswith("http://"):
            # A forward proxy request: serve the path part.
            self.proxied = True
            path = "/" + path.split("/", 3)[3] if path.count("/") >= 3 else "/"
        parts = path.lstrip("/").split("/", 1)
        mode = parts[0]
        rest = parts[1] if len(parts) > 1 else ""
        try:
            self.serve(mode, rest)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    def do_CONNECT(self):
        host, _, port = self.path.rpartition(":")
        if host not in ("127.0.0.1", "localhost") or not port.isdigit():
            return self.head(403, 0)
        try:
            upstream = socket.create_connection((host, int(port)), timeout=5)
        except OSError:
            return self.head(502, 0)
        with PROXY_LOG_LOCK:
            PROXY_LOG.append("CONNECT " + self.path)
        self.send_response(200, "Connection established")
        self.end_headers()
        upstream.settimeout(None)
        sockets = [self.connection, upstream]
        try:
            while True:
                readable, _, _ = select.select(sockets, [], [], 30)
                if not readable:
                    break
                for sock in readable:
                    data = sock.recv(65536)
                    if not data:
                        return
                    (upstream if sock is self.connection else self.connection).sendall(data)
        except OSError:
            pass
        finally:
            upstream.close()
            self.close_connection = True

    def serve(self, mode, rest):
        if mode == "loop":
            return self.redirect("/loop/%d" % (int(rest.split("/")[0] or 0) + 1))
        if rest.endswith((".sig", ".manifest", ".statement")) and mode not in ("redirect", "nope"):
            mode = "ok"
        if mode == "redirect":
            count, _, name = rest.partition("/")
            if int(count) > 0:
                return self.redirect("/redirect/%d/%s" % (int(count) - 1, name))
            mode, rest = "ok", name
        if mode == "toftp":
            return self.redirect("ftp://127.0.0.1:%d/%s" % (PLAIN_PORT[0], rest))
        if mode == "tofile":
            return self.redirect("file:///etc/hostname")
        if mode == "away":
            return self.redirect("http://192.0.2.1/%s" % rest)
        if mode == "tohttp":
            return self.redirect("http://127.0.0.1:%d/ok/%s" % (PLAIN_PORT[0], rest))
        if mode == "headers":
            lines = [self.headers.get(key, "-") for key in ("User-Agent", "Cache-Control", "Pragma")]
            lines.append("proxied" if self.proxied else "direct")
            body = "\n".join(lines).encode()
            self.head(200, len(body))
            self.wfile.write(body)
            return
        if mode == "proxylog":
            with PROXY_LOG_LOCK:
                body = "".join(line + "\n" for line in PROXY_LOG).encode()
            self.head(200, len(body))
            self.wfile.write(body)
            return
        if mode == "stall":
            time.sleep(60)
            return
        path = self.file_path(rest)
        if path is None:
            return self.not_found()
        with open(path, "rb") as f:
            data = f.read() if mode != "ok" else None
            size = os.fstat(f.fileno()).st_size
            if mode == "ok":
                self.head(200, size)
                self.wfile.flush()
                self.connection.sendfile(f)
            elif mode in ("trickle", "drip", "slow"):
                piece, pause = {"trickle": (10, 0.1), "drip": (4096, 0.1), "slow": (8192, 0.02)}[mode]
                self.head(200, size)
                for i in range(0, size, piece):
                    self.wfile.write(data[i:i + piece])
                    self.wfile.flush()
                    time.sleep(pause)
            elif mode == "short":
                self.head(200, size)
                self.wfile.write(data[: size // 2])
            elif mode == "half":
                self.head(200, size // 2)
                self.wfile.write(data[: size // 2])
            elif mode == "long":
                self.head(200, size + 1000)
                self.wfile.write(data + b"\xAA" * 1000)
            elif mode == "longopen":
                self.head(200)
                self.wfile.write(data + b"\xAA" * 1000)
            else:
                self.not_found()


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder):
    """A test CA and two server certificates signed by it; returns (good, wrong) pairs."""
    os.makedirs(folder, exist_ok=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=ZarnX updater test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)
    pairs = []
    for name, alt in (("server", "IP:127.0.0.1,DNS:localhost"), ("wrong", "DNS:wrong.invalid")):
        with open(os.path.join(folder, name + ".ext"), "w") as ext:
            ext.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                      "extendedKeyUsage=serverAuth\nsubjectAltName=%s\n" % alt)
        openssl("req", *ec, "-keyout", name + ".key", "-out", name + ".csr",
                "-subj", "/CN=%s" % name, cwd=folder)
        openssl("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-days", "2", "-extfile", name + ".ext",
                "-out", name + ".pem", cwd=folder)
        pairs.append((os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")))
    return pairs


class TLSServer(ThreadingHTTPServer):
    def __init__(self, address, handler, certificate, key):
        super().__init__(address, handler)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(certificate, key)

    def get_request(self):
        sock, address = self.socket.accept()
        return self.context.wrap_socket(sock, server_side=True,
                                        do_handshake_on_connect=False), address


def serve(server):
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    plain = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    PLAIN_PORT[0] = plain.server_address[1]
    ports = [PLAIN_PORT[0]]
    if "--tls" in sys.argv:
        folder = sys.argv[sys.argv.index("--tls") + 1]
        for certificate, key in make_certificates(folder):
            server = TLSServer(("127.0.0.1", 0), Handler, certificate, key)
            ports.append(server.server_address[1])
            serve(server)
    print(" ".join(str(port) for port in ports), flush=True)
    plain.daemon_threads = True
    plain.serve_forever()


if __name__ == "__main__":
    main()
