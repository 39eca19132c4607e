"""A hostile host: the block, the two semaphores and the ID file made by the
test itself, so that it can do what the reference host never does: signal
without being asked, shrink its block, leave a semaphore file empty.

The block is /dev/shm/NAME, the semaphores are glibc's named semaphores
/NAME_in and /NAME_out (files /dev/shm/sem.NAME_in and sem.NAME_out),
reached through ctypes."""
import ctypes
import itertools
import mmap
import os
import threading
import time

from support import ScilabTest

_libc = ctypes.CDLL("libc.so.6", use_errno=True)
_libc.sem_open.restype = ctypes.c_void_p
_libc.sem_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
for _name in ("sem_post", "sem_trywait", "sem_close"):
    getattr(_libc, _name).argtypes = [ctypes.c_void_p]
_libc.sem_unlink.argtypes = [ctypes.c_char_p]

_SEM_FAILED = None  # sem_open's (void*)0 comes back from ctypes as None
_names = itertools.count()

# Bounds only against hanging; nothing is timed.
GENEROUS_WAIT = 30
# Files through which the Scilab script and the peer take turns.
SCILAB_READ_IT = "scilab-read-it"
PEER_DID_IT = "peer-did-it"


def fresh_name(what):
    return f"vantorel-peer-{os.getpid()}-{what}-{next(_names)}"


def remove_objects(name):
    """Removes what a host of this name left in /dev/shm (one that was killed
    leaves everything)."""
    for path in (f"/dev/shm/{name}", f"/dev/shm/sem.{name}_in", f"/dev/shm/sem.{name}_out"):
        try:
            os.unlink(path)
        except FileNotFoundError:
            pass


def wait_for_file(path):
    deadline = time.monotonic() + GENEROUS_WAIT
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.01)


def write_id(directory, text):
    with open(os.path.join(directory, "ID"), "w") as f:
        f.write(text)


class Semaphore:
    def __init__(self, name):
        self.name = name
        self.handle = _libc.sem_open(f"/{name}".encode(), os.O_CREAT | os.O_EXCL, 0o600, 0)
        if self.handle is _SEM_FAILED:
            raise OSError(ctypes.get_errno(), f"sem_open /{name}")

    def post(self):
        if _libc.sem_post(self.handle) != 0:
            raise OSError(ctypes.get_errno(), "sem_post")

    def take(self):
        """Takes one pending post; False when there is none."""
        return _libc.sem_trywait(self.handle) == 0

    def close(self):
        _libc.sem_close(self.handle)
        _libc.sem_unlink(f"/{self.name}".encode())


class HostilePeer:
    """Creates a block of size bytes and both semaphores, and writes DIR/ID
    naming them (without a process line, as another host would)."""

    def __init__(self, directory, size=4096):
        self.name = fresh_name("host")
        self.fd = os.open(f"/dev/shm/{self.name}", os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o600)
        os.ftruncate(self.fd, size)
        self.size = size
        self.block = mmap.mmap(self.fd, size)
        self.request = Semaphore(self.name + "_in")
        self.reply = Semaphore(self.name + "_out")
        self.requests = []
        self._stop = threading.Event()
        self._thread = None
        write_id(directory, self.name + "\n")

    def wait_request(self):
        """The request's first bytes once the gateway signals one; None when
        it does not come or the peer is stopped."""
        deadline = time.monotonic() + GENEROUS_WAIT
        while not self._stop.is_set() and time.monotonic() < deadline:
            if self.request.take():
                self.requests.append(bytes(self.block[:min(16, self.size)]))
                return self.requests[-1]
            time.sleep(0.001)
        return None

    def answer(self, reply):
        self.block[:len(reply)] = reply
        self.reply.post()

    def truncate(self, size):
        """Shrinks the block under the gateway. The peer's own mapping must
        not be touched past size from here on."""
        os.ftruncate(self.fd, size)
        self.size = min(self.size, size)

    def run(self, behaviour):
        """Runs behaviour(peer) on a thread of its own until it returns or
        the peer is closed."""
        self._thread = threading.Thread(target=behaviour, args=(self,), daemon=True)
        self._thread.start()

    def stopped(self):
        return self._stop.is_set()

    def close(self):
        self._stop.set()
        if self._thread:
            self._thread.join(GENEROUS_WAIT)
        self.block.close()
        os.close(self.fd)
        self.request.close()
        self.reply.close()
        remove_objects(self.name)


class PeerTest(ScilabTest):
    """A Scilab test against one hostile peer at a time, closed after it."""

    def setUp(self):
        super().setUp()
        self.peer = None

    def tearDown(self):
        if self.peer:
            self.peer.close()
        super().tearDown()

    def make_peer(self, **options):
        """A fresh peer in the test's directory, in place of the last one."""
        if self.peer:
            self.peer.close()
        self.peer = HostilePeer(self.dir, **options)
        return self.peer
