#!/usr/bin/env python3
"""A loopback HTTPS server for the update check's tests.

Usage: verinfo_server.py CERT KEY
Listens on 127.0.0.1 on a free port, prints the port on its first line of
output, and serves version files under /v/<name>, good ones and broken ones,
some of them misbehaving the way real servers and proxies do.
"""
import http.server
import socketserver
import ssl
import sys
import time

GOOD = b"3, 1, 0, 12 | https://example.test/new?a=1;b=$(id)\n"

# name: (status, content type, body)
FILES = {
    "good": (200, "text/plain", GOOD),
    "crlf": (200, "text/plain", b"\xef\xbb\xbf3,1,0,12|https://example.test/crlf\r\nsecond line\r\n"),
    "old": (200, "text/plain", b"3,0,9,99|https://example.test/old\n"),
    "nobar": (200, "text/plain", b"3,1,0,12 https://example.test/nobar\n"),
    "missing": (404, "text/plain", GOOD),
    "error": (500, "text/plain", GOOD),
    "html": (200, "text/html; charset=utf-8",
             b"<!DOCTYPE html><html><body>Sign in | 3,1,0,12|https://example.test/portal</body></html>\n"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, ctype, body, length=None):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        name = self.path.split("?")[0].rsplit("/", 1)[-1]
        try:
            if name in FILES:
                self.send(*FILES[name])
            elif name == "huge":
                # Announces ten megabytes and sends them.
                chunk = b"9,9,9,9|https://example.test/huge\n" + b"x" * 65500
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", str(160 * len(chunk)))
                self.end_headers()
                for _ in range(160):
                    self.wfile.write(chunk)
            elif name == "endless":
                # No length: the body only ends when the client stops reading.
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(b"9,9,9,9|https://example.test/endless\n")
                while True:
                    self.wfile.write(b"y" * 16384)
            elif name == "stall":
                # Sends the headers and a little, then nothing more.
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b"3,1,0,12|")
                self.wfile.flush()
                time.sleep(120)
            elif name == "tohttp":
                self.send_response(302)
                self.send_header("Location", "http://127.0.0.1:%d/v/good" % self.server.server_address[1])
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                self.send(404, "text/plain", b"not here\n")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server = Server(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
