"""Serves a tree that exists only in this process, over FTP with pyftpdlib
on 127.0.0.1, for the memory benchmark: listings of a million entries
without a million files on disk.

    /flat        1,000,000 files
    /tree        10,000 folders of 100 files each
    /wide        1,000,000 folders, each of which holds 1,000,000 folders,
                 and so on: what only a hostile server lists
    /empty       nothing

Anonymous, read-only; every file is 1024 bytes. Prints the port on the first
line of standard output once it accepts connections, and serves until it is
ended (or after --lifetime seconds).
"""

import argparse
import os
import stat
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

FLAT_FILES = 1_000_000
TREE_FOLDERS = 10_000
TREE_FILES = 100
FILE_SIZE = 1024
# Any existing folder will do as the root: nothing below it is read.
ROOT = "/"
FOLDER = os.stat_result((stat.S_IFDIR | 0o755, 0, 0, 2, 0, 0, 4096, 0, 0, 0))
FILE = os.stat_result((stat.S_IFREG | 0o644, 0, 0, 1, 0, 0, FILE_SIZE, 0, 0, 0))


def flat_name(i):
    return f"entry-{i:07d}-of-list.bin"


def tree_folder(i):
    return f"folder-{i:05d}"


def tree_file(i):
    return f"file-{i:03d}-in-folder.bin"


def wide_folder(i):
    return f"wide-{i:07d}-folder"


def children(path):
    """The names in the folder at the FTP path, or None when
    the path is no folder."""
    parts = [part for part in path.split("/") if part]
    if not parts:
        return ["flat", "tree", "wide", "empty"]
    if parts == ["flat"]:
        return (flat_name(i) for i in range(FLAT_FILES))
    if parts == ["tree"]:
        return (tree_folder(i) for i in range(TREE_FOLDERS))
    if len(parts) == 2 and parts[0] == "tree" and parts[1].startswith("folder-"):
        return (tree_file(i) for i in range(TREE_FILES))
    if parts[0] == "wide":
        return (wide_folder(i) for i in range(FLAT_FILES))
    if parts == ["empty"]:
        return []
    return None


class VirtualFS(AbstractedFS):
    """Folders and files by their names alone; nothing touches the disk."""

    def validpath(self, path):
        return True

    def realpath(self, path):
        return path

    def chdir(self, path):
        if children(path) is None:
            raise OSError(2, "No such folder")
        self.cwd = self.fs2ftp(path)

    def isdir(self, path):
        return children(path) is not None

    def isfile(self, path):
        return not self.isdir(path)

    def islink(self, path):
        return False

    def lexists(self, path):
        return True

    def listdir(self, path):
        names = children(path)
        if names is None:
            raise OSError(20, "Not a folder")
        return names

    def stat(self, path):
        return FOLDER if self.isdir(path) else FILE

    lstat = stat

    def getsize(self, path):
        return self.stat(path).st_size

    def getmtime(self, path):
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lifetime", type=float, default=3600)
    arguments = parser.parse_args()
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(ROOT)
    handler = type("Handler", (FTPHandler,), {"authorizer": authorizer, "abstracted_fs": VirtualFS})
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    end = time.monotonic() + arguments.lifetime
    while time.monotonic() < end:
        server.ioloop.loop(0.05, blocking=False)
    server.close_all()


if __name__ == "__main__":
    sys.exit(main())
