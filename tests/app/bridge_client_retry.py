"""scripts/velmo-bridge against a server whose backlog is full: the editor accepts connections
only between its frames, so a burst of clients can meet a full backlog (EAGAIN) while the
editor is alive. The client must wait for room and get its answer, not report the editor gone.

usage: python3 bridge_client_retry.py <scripts/velmo-bridge>
The server here makes room only once the client has been refused at least once, and every wait
is bounded, so the test neither depends on timing nor hangs.
"""
import importlib.machinery
import importlib.util
import os
import select
import socket
import sys
import tempfile
import threading
import types

BOUND_SECONDS = 60.0


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def load_client(path):
    loader = importlib.machinery.SourceFileLoader("velmo_bridge", path)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("velmo_bridge", loader))
    loader.exec_module(module)
    return module


def main(client_path):
    client = load_client(client_path)
    refused = threading.Event()

    # The client's sockets, watched: the first EAGAIN is the signal to make room.
    class Watched(socket.socket):
        def connect(self, address):
            try:
                return super().connect(address)
            except BlockingIOError:
                refused.set()
                raise

    shim = types.SimpleNamespace(**vars(socket))
    shim.socket = Watched
    client.socket = shim

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "bridge.sock")
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(path)
        server.listen(0)
        fillers = []
        while True:  # the backlog filled with clients that say nothing
            filler = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            filler.setblocking(False)
            try:
                filler.connect(path)
            except BlockingIOError:
                filler.close()
                break
            fillers.append(filler)
            if len(fillers) > 64:
                fail("the backlog never filled")

        outcome = {}

        def ask():
            try:
                outcome["reply"] = client.send(path, "ping")
            except OSError as e:
                outcome["error"] = e

        asker = threading.Thread(target=ask)
        asker.start()
        if not refused.wait(BOUND_SECONDS):
            fail("the client never met the full backlog")
        # Room at last: the silent clients are let go, then the waiting one is answered.
        server.settimeout(BOUND_SECONDS)
        for _ in fillers:
            server.accept()[0].close()
        while "error" not in outcome:
            ready, _, _ = select.select([server], [], [], 0.05)
            if ready:
                break
            if not asker.is_alive():
                break
        if "error" in outcome:
            fail("the client gave up on a full backlog: %s" % outcome["error"])
        if not ready:
            fail("the client ended without connecting again")
        connection = server.accept()[0]
        connection.settimeout(BOUND_SECONDS)
        request = b""
        while not request.endswith(b"\n"):
            chunk = connection.recv(64)
            if not chunk:
                break
            request += chunk
        if request != b"ping\n":
            fail("the client sent %r" % request)
        connection.sendall(b"ok\n")
        connection.close()
        asker.join(BOUND_SECONDS)
        if outcome.get("reply") != "ok\n":
            fail("the client got %r" % outcome)
        for filler in fillers:
            filler.close()
        server.close()
    print("PASS: the client waited out a full backlog and got its answer")


if __name__ == "__main__":
    main(sys.argv[1])
