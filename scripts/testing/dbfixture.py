"""What the database server fixtures share: their options, and a life that prints "PORT <n>" once the
server accepts connections and ends on SIGTERM, when standard input closes (the test that started it is
gone) or after --max-seconds, stopping the server."""

import argparse
import signal
import subprocess
import sys
import threading


def parse_options(description, user_help):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--user", default="zvtest", help=user_help)
    parser.add_argument("--password", default="zvtest-secret", help="that user's password")
    parser.add_argument("--database", default="zvtest", help="database created for the tests")
    parser.add_argument("--sql", action="append", help="SQL file run in the database after the start")
    parser.add_argument("--max-seconds", type=float, default=900.0, help="stop by itself after this long")
    parser.add_argument("--run-as", default="nobody", help="account that runs the server when started by root")
    return parser.parse_args()


def serve(server, name, max_seconds):
    """Starts server (start(), stop(), server_log(), port) and keeps it until told to stop."""
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    try:
        server.start()
    except (subprocess.CalledProcessError, RuntimeError, OSError) as e:
        detail = getattr(e, "stdout", b"") or getattr(e, "stderr", b"") or b""
        if isinstance(detail, bytes):
            detail = detail.decode("utf-8", "replace")
        sys.stderr.write("%s: %s\n%s\n%s\n" % (name, e, detail, server.server_log()))
        server.stop()
        print("FAILED", flush=True)
        return 1

    def watch_stdin():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except (OSError, ValueError):
            pass
        stop.set()

    threading.Thread(target=watch_stdin, daemon=True).start()
    print("PORT %d" % server.port, flush=True)
    try:
        stop.wait(max_seconds)
    finally:
        server.stop()
    return 0
