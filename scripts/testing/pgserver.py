#!/usr/bin/python3
"""PostgreSQL server on loopback for the tests and benchmarks.

Creates a cluster in a temporary folder with Debian's PostgreSQL 15
(initdb and pg_ctl of /usr/lib/postgresql/15/bin), starts it on a free port of
127.0.0.1 with password (SCRAM) authentication, creates a database owned by
the test user, runs the given SQL files in it, prints "PORT <n>" on standard
output once it accepts connections, and stops (removing the cluster) on
SIGTERM, when its standard input closes (the test that started it is gone) or
after --max-seconds.

PostgreSQL refuses to run as root: when started by root, the cluster belongs to
an unprivileged account ("nobody", or --run-as) and the server runs under it
through runuser.

    /usr/bin/python3 pgserver.py [--user NAME] [--password TEXT] [--database NAME]
                                 [--sql FILE ...] [--max-seconds SECONDS] [--run-as ACCOUNT]
"""

import os
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import dbfixture

PG_BIN = "/usr/lib/postgresql/15/bin"
PSQL = "/usr/bin/psql"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Cluster:
    def __init__(self, args):
        self.args = args
        self.account = None
        if os.geteuid() == 0:
            self.account = pwd.getpwnam(args.run_as)
        self.base = tempfile.mkdtemp(prefix="zvpg-")
        os.chmod(self.base, 0o700)
        self.data = os.path.join(self.base, "data")
        self.sockets = os.path.join(self.base, "sock")
        os.mkdir(self.sockets, 0o700)
        self.log = os.path.join(self.base, "server.log")
        self.port = None
        self.started = False
        if self.account:
            for path in (self.base, self.sockets):
                os.chown(path, self.account.pw_uid, self.account.pw_gid)

    def as_owner(self, argv):
        if self.account:
            return ["/usr/sbin/runuser", "-u", self.account.pw_name, "--"] + argv
        return argv

    def run(self, argv, **kw):
        env = dict(os.environ)
        env.pop("PGPASSWORD", None)
        env["LC_ALL"] = "C.UTF-8"
        return subprocess.run(self.as_owner(argv), env=env, check=True, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, cwd=self.base, **kw)

    def write_owned(self, name, text):
        path = os.path.join(self.base, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        os.chmod(path, 0o600)
        if self.account:
            os.chown(path, self.account.pw_uid, self.account.pw_gid)
        return path

    def start(self):
        pwfile = self.write_owned("pwfile", self.args.password + "\n")
        self.run([PG_BIN + "/initdb", "-D", self.data, "-U", self.args.user, "--pwfile", pwfile,
                  "-A", "scram-sha-256", "-E", "UTF8", "--locale", "C.UTF-8", "--no-sync"])
        os.unlink(pwfile)
        # A port taken between the probe and the start is retried with another one.
        for _ in range(5):
            self.port = free_port()
            options = ("-c listen_addresses=127.0.0.1 -p %d -k %s -c fsync=off -c synchronous_commit=off "
                       "-c full_page_writes=off -c max_connections=60" % (self.port, self.sockets))
            try:
                self.run([PG_BIN + "/pg_ctl", "-D", self.data, "-o", options, "-l", self.log, "-w", "-t", "60",
                          "start"])
                self.started = True
                break
            except subprocess.CalledProcessError:
                continue
        if not self.started:
            raise RuntimeError("the server did not start: " + self.server_log())
        self.psql("postgres", ["-c", 'CREATE DATABASE "%s" ENCODING \'UTF8\'' % self.args.database.replace('"', '""')])
        for sql in self.args.sql or []:
            self.psql(self.args.database, ["-v", "ON_ERROR_STOP=1", "-f", os.path.abspath(sql)])

    def psql(self, database, extra):
        env = dict(os.environ)
        env["PGPASSWORD"] = self.args.password
        env["PGCONNECT_TIMEOUT"] = "10"
        subprocess.run([PSQL, "-X", "-q", "-h", "127.0.0.1", "-p", str(self.port), "-U", self.args.user,
                        "-d", database] + extra, env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)

    def server_log(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def stop(self):
        if self.started:
            try:
                self.run([PG_BIN + "/pg_ctl", "-D", self.data, "-m", "immediate", "-w", "-t", "30", "stop"])
            except subprocess.CalledProcessError:
                pass
            self.started = False
        shutil.rmtree(self.base, ignore_errors=True)


def main():
    args = dbfixture.parse_options(__doc__.splitlines()[0], "superuser of the cluster, owner of the database")
    return dbfixture.serve(Cluster(args), "pgserver", args.max_seconds)


if __name__ == "__main__":
    sys.exit(main())
