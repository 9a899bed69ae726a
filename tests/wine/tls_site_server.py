#!/usr/bin/env python3
"""Serves a folder over https on 127.0.0.1 with the given certificate chain and key (started
inside the Windows test VM by updater_driver.exe, so Wine's own TLS talks to it on loopback).

usage: tls_site_server.py FOLDER PORT CERT_CHAIN_PEM KEY_PEM
"""
import functools
import http.server
import ssl
import sys

folder, port, chain, key = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(chain, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
