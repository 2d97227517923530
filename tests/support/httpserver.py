"""Plays scripted HTTP replies on 127.0.0.1 for a test, steered through files
like ftpserver.py.

Every request line is appended to "requests" in the control folder. What
the server does with a request is read from the control folder when the
request arrives: "behaviour" names one of the play_ methods below (default
"reply"); a reply has the status in "status" (default 200) and the body in
"body" (default empty).
"""

import http.server
import logging
import os
import threading

import ftpserver

TRICKLE_SECONDS = 0.2


class ScriptedHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    control = ""
    stopping = None

    def read(self, name, default):
        try:
            with open(os.path.join(self.control, name), "rb") as source:
                return source.read()
        except FileNotFoundError:
            return default

    def do_GET(self):
        with open(os.path.join(self.control, "requests"), "a") as out:
            out.write(self.requestline + "\n")
        behaviour = self.read("behaviour", b"reply").decode()
        getattr(self, "play_" + behaviour.replace("-", "_"))()

    def play_reply(self):
        body = self.read("body", b"")
        self.send_response(int(self.read("status", b"200")))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def play_silent(self):
        self.stopping.wait()

    def play_trickle_headers(self):
        self.wfile.write(b"HTTP/1.1 200 OK\r\nX-Slow: ")
        self.trickle()

    def play_trickle_body(self):
        self.send_response(200)
        self.send_header("Content-Length", "1000000")
        self.end_headers()
        self.wfile.write(b"Rank:x:5\n")
        self.trickle()

    def trickle(self):
        while not self.stopping.wait(TRICKLE_SECONDS):
            self.wfile.write(b"x")

    def play_endless_body(self):
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        block = b"Rank:x:5\n" * 4096
        while not self.stopping.is_set():
            self.wfile.write(block)

    def log_message(self, format, *args):
        logging.info(format, *args)


class Scripted:
    def __init__(self, root, control):
        self.stopping = threading.Event()
        handler = type("Handler", (ScriptedHandler,), {"control": control, "stopping": self.stopping})
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, args=(ftpserver.POLL_SECONDS,))
        self.thread.start()

    def serve(self):
        self.thread.join(ftpserver.POLL_SECONDS)

    def close(self):
        self.stopping.set()
        self.server.shutdown()
        self.server.server_close()


if __name__ == "__main__":
    ftpserver.main({"scripted": Scripted})
