#!/usr/bin/python3
"""MariaDB server on loopback for the tests.

Creates a data folder in a temporary folder with Debian's MariaDB
(mariadb-install-db and mariadbd), starts it on a free port of 127.0.0.1 with
password authentication, creates a user that may do everything and a database
for the tests, runs the given SQL files in it, prints "PORT <n>" on standard
output once it accepts connections, and stops (removing the folder) on SIGTERM,
when its standard input closes (the test that started it is gone) or after
--max-seconds.

When started by root, the folder belongs to an unprivileged account ("nobody",
or --run-as) and the server runs under it through runuser, as the PostgreSQL
fixture does.

    /usr/bin/python3 mariadbserver.py [--user NAME] [--password TEXT] [--database NAME]
                                      [--sql FILE ...] [--max-seconds SECONDS] [--run-as ACCOUNT]
"""

import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import dbfixture

INSTALL_DB = "/usr/bin/mariadb-install-db"
SERVER = "/usr/sbin/mariadbd"
CLIENT = "/usr/bin/mariadb"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def quote_literal(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "''") + "'"


def quote_name(text):
    return "`" + text.replace("`", "``") + "`"


class Server:
    def __init__(self, args):
        self.args = args
        self.account = None
        if os.geteuid() == 0:
            self.account = pwd.getpwnam(args.run_as)
        self.base = tempfile.mkdtemp(prefix="zvmariadb-")
        os.chmod(self.base, 0o700)
        self.data = os.path.join(self.base, "data")
        self.socket = os.path.join(self.base, "mysqld.sock")
        self.log = os.path.join(self.base, "server.log")
        self.port = None
        self.process = None
        if self.account:
            os.chown(self.base, self.account.pw_uid, self.account.pw_gid)

    def as_owner(self, argv):
        if self.account:
            return ["/usr/sbin/runuser", "-u", self.account.pw_name, "--"] + argv
        return argv

    def env(self):
        env = dict(os.environ)
        env.pop("MYSQL_PWD", None)
        env["LC_ALL"] = "C.UTF-8"
        return env

    def start(self):
        subprocess.run(self.as_owner([INSTALL_DB, "--no-defaults", "--datadir=" + self.data,
                                      "--auth-root-authentication-method=normal", "--skip-test-db",
                                      "--skip-name-resolve"]),
                       env=self.env(), check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=self.base)
        # A port taken between the probe and the start is retried with another one.
        for _ in range(5):
            self.port = free_port()
            self.process = subprocess.Popen(
                self.as_owner([SERVER, "--no-defaults", "--datadir=" + self.data, "--socket=" + self.socket,
                               "--port=%d" % self.port, "--bind-address=127.0.0.1", "--skip-name-resolve",
                               "--log-error=" + self.log, "--pid-file=" + os.path.join(self.base, "server.pid"),
                               "--innodb-buffer-pool-size=32M", "--innodb-log-file-size=8M",
                               "--innodb-flush-log-at-trx-commit=0", "--skip-log-bin", "--max-connections=60",
                               "--character-set-server=utf8mb4", "--collation-server=utf8mb4_general_ci"]),
                env=self.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                cwd=self.base)
            if self.wait_ready(60):
                break
            self.kill()
        else:
            raise RuntimeError("the server did not start: " + self.server_log())
        setup = ("CREATE USER %s@'%%' IDENTIFIED BY %s; GRANT ALL PRIVILEGES ON *.* TO %s@'%%'; "
                 "CREATE DATABASE %s CHARACTER SET utf8mb4;" % (
                     quote_literal(self.args.user), quote_literal(self.args.password),
                     quote_literal(self.args.user), quote_name(self.args.database)))
        self.client(["-e", setup])
        for sql in self.args.sql or []:
            with open(os.path.abspath(sql), "rb") as f:
                self.client([self.args.database], stdin=f)

    def client(self, extra, stdin=None):
        # root over the server's socket, as the account that runs it.
        subprocess.run(self.as_owner([CLIENT, "--no-defaults", "--socket=" + self.socket, "-u", "root"] + extra),
                       env=self.env(), check=True, stdin=stdin if stdin else subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=self.base)

    def wait_ready(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    pass
                if os.path.exists(self.socket):
                    return True
            except OSError:
                pass
            time.sleep(0.1)
        return False

    def server_log(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def kill(self):
        if self.process and self.process.poll() is None:
            # runuser passes SIGTERM on; the server shuts down cleanly.
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None

    def stop(self):
        self.kill()
        shutil.rmtree(self.base, ignore_errors=True)


def main():
    args = dbfixture.parse_options(__doc__.splitlines()[0], "account of the server that may do everything")
    return dbfixture.serve(Server(args), "mariadbserver", args.max_seconds)


if __name__ == "__main__":
    sys.exit(main())
