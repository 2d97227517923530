"""Serves a folder over FTP on 127.0.0.1 for a test, steered through files.

In the control folder it writes "port" (atomically) once the server accepts
connections. It stops when "stop" appears there or after --lifetime seconds,
whichever comes first, and then writes "stopped", also when the start failed.
"""

import argparse
import logging
import os
import signal
import socket
import subprocess
import time

POLL_SECONDS = 0.05


class Pyftpdlib:
    def __init__(self, root, control):
        from pyftpdlib.authorizers import DummyAuthorizer
        from pyftpdlib.handlers import FTPHandler
        from pyftpdlib.servers import FTPServer

        authorizer = DummyAuthorizer()
        authorizer.add_user("tester", "secret", root, perm="elr")
        authorizer.add_anonymous(root)
        handler = type("Handler", (FTPHandler,), {"authorizer": authorizer})
        self.server = FTPServer(("127.0.0.1", 0), handler)
        self.port = self.server.address[1]

    def serve(self):
        self.server.ioloop.loop(POLL_SECONDS, blocking=False)

    def close(self):
        self.server.close_all()


class Vsftpd:
    def __init__(self, root, control):
        self.port = free_port()
        # vsftpd chroots into this one; it must be empty and owned by root.
        empty = os.path.join(control, "empty")
        os.mkdir(empty, 0o755)
        config = os.path.join(control, "vsftpd.conf")
        with open(config, "w") as out:
            out.write(
                "listen=YES\n"
                "listen_ipv6=NO\n"
                "listen_address=127.0.0.1\n"
                f"listen_port={self.port}\n"
                "background=NO\n"
                "anonymous_enable=YES\n"
                "no_anon_password=YES\n"
                f"anon_root={root}\n"
                "local_enable=NO\n"
                "write_enable=NO\n"
                "ftp_username=daemon\n"
                "seccomp_sandbox=NO\n"
                "isolate=NO\n"
                "isolate_network=NO\n"
                f"secure_chroot_dir={empty}\n"
            )
        # A group of its own, so that stopping also ends its session processes.
        self.process = subprocess.Popen(["/usr/sbin/vsftpd", config], start_new_session=True)
        try:
            deadline = time.monotonic() + 10
            while not accepts(self.port):
                if self.process.poll() is not None:
                    raise RuntimeError(f"vsftpd ended with status {self.process.returncode}")
                if time.monotonic() > deadline:
                    raise RuntimeError("vsftpd does not accept connections")
                time.sleep(POLL_SECONDS)
        except BaseException:
            self.close()
            raise

    def serve(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"vsftpd ended with status {self.process.returncode}")
        time.sleep(POLL_SECONDS)

    def close(self):
        try:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(5)
        except ProcessLookupError:
            pass
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


KINDS = {"pyftpdlib": Pyftpdlib, "vsftpd": Vsftpd}


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def write_atomically(path, text):
    with open(path + ".new", "w") as out:
        out.write(text)
    os.replace(path + ".new", path)


def main(kinds=KINDS):
    """The steering by files, for a server of one of the kinds; the other
    test servers' scripts call it with kinds of their own."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--kind", choices=kinds, required=True)
    parser.add_argument("--root")
    parser.add_argument("--control", required=True)
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()
    logging.basicConfig(level=logging.INFO, format="%(asctime)s %(message)s")

    server = None
    try:
        server = kinds[args.kind](args.root, args.control)
        write_atomically(os.path.join(args.control, "port"), str(server.port))
        deadline = time.monotonic() + args.lifetime
        while not os.path.exists(os.path.join(args.control, "stop")) and time.monotonic() < deadline:
            server.serve()
    finally:
        if server:
            server.close()
        write_atomically(os.path.join(args.control, "stopped"), "")


if __name__ == "__main__":
    main()
