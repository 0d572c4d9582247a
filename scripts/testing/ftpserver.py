#!/usr/bin/python3
"""FTP server on loopback for the tests and benchmarks.

Serves one folder to a writable and a read-only user on a free port of
127.0.0.1, prints "PORT <n>" on standard output once it listens, and stops on
SIGTERM, when its standard input closes (the test that started it is gone) or
after --max-seconds. --throttle limits how fast uploads are received, so that a
test can cancel in the middle of a file.

    /usr/bin/python3 ftpserver.py --root DIR [--user rw:rwpass] [--ro-user ro:ropass]
                                  [--throttle BYTES_PER_SECOND] [--passive-ports LO-HI]
                                  [--auth-failed-delay SECONDS] [--max-seconds SECONDS]
                                  [--session-log FILE]

--session-log appends a line for every control connection opened ("connect")
and every login accepted ("login <user>"), so that a test can count sessions.
"""

import argparse
import logging
import os
import signal
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def credentials(text):
    name, sep, password = text.partition(":")
    if not sep or not name:
        raise argparse.ArgumentTypeError("expected NAME:PASSWORD")
    return name, password


def port_range(text):
    lo, sep, hi = text.partition("-")
    if not sep:
        raise argparse.ArgumentTypeError("expected LO-HI")
    return list(range(int(lo), int(hi) + 1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="folder served to both users")
    parser.add_argument("--user", type=credentials, default=("rw", "rwpass"), help="writable user NAME:PASSWORD")
    parser.add_argument("--ro-user", type=credentials, default=("ro", "ropass"), help="read-only user NAME:PASSWORD")
    parser.add_argument("--throttle", type=int, default=0, help="upload limit in bytes per second (0: none)")
    parser.add_argument("--passive-ports", type=port_range, default=None, help="passive data ports LO-HI")
    parser.add_argument("--auth-failed-delay", type=float, default=0.05,
                        help="seconds before a failed login is answered (the library's default is 3)")
    parser.add_argument("--max-seconds", type=float, default=900.0, help="stop by itself after this long")
    parser.add_argument("--session-log", default=None, help="file to append connections and logins to")
    args = parser.parse_args()

    logging.basicConfig(level=logging.ERROR)
    logging.getLogger("pyftpdlib").setLevel(logging.ERROR)

    root = os.path.realpath(args.root)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user[0], args.user[1], root, perm="elradfmwMT")
    authorizer.add_user(args.ro_user[0], args.ro_user[1], root, perm="elr")

    def log_session(line):
        if args.session_log:
            with open(args.session_log, "a", encoding="utf-8") as f:
                f.write(line + "\n")

    class Handler(FTPHandler):
        def on_connect(self):
            log_session("connect")

        def on_login(self, username):
            log_session("login " + username)

    Handler.authorizer = authorizer
    Handler.banner = "test server ready"
    Handler.auth_failed_timeout = args.auth_failed_delay
    Handler.permit_foreign_addresses = False
    Handler.passive_ports = args.passive_ports
    if args.throttle > 0:
        class Throttled(ThrottledDTPHandler):
            read_limit = args.throttle
        Handler.dtp_handler = Throttled

    server = FTPServer(("127.0.0.1", 0), Handler)
    server.max_cons = 64
    stop = threading.Event()

    def watch_stdin():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except (OSError, ValueError):
            pass
        stop.set()

    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    threading.Thread(target=watch_stdin, daemon=True).start()

    print("PORT %d" % server.address[1], flush=True)
    deadline = time.monotonic() + args.max_seconds
    try:
        while not stop.is_set() and time.monotonic() < deadline:
            server.serve_forever(timeout=0.05, blocking=False)
    finally:
        server.close_all()


if __name__ == "__main__":
    main()
