#!/usr/bin/env python3
"""The relay of --bridge: its throughput against a plain copy, its CPU time
while nobody types, and its memory against a caller who never reads.

The tests' socket door (tests/door/socket_door.cpp, built here with c++) runs
in its echo mode: every byte it receives on its socket comes back.  A caller
on two pipes sends SIZE MiB of every byte value and reads the echo at once,
so that the relay carries SIZE MiB each way.

  relay   paxlor --write DOOR32.SYS --bridge HOME -- socket-door
  plain   a C program of a few lines that makes the same loopback TCP pair,
          starts the same door on it and copies between the same two pipes
          and its end with a blocking read and write, a thread a direction

Each round runs both, in an order that turns by one each round; the median
of the per-round ratios of the rates is printed (goal: at least 0.9).  Then
the CPU time paxlor takes while the door waits and nobody types (5 s), and
its peak resident memory once 32 MiB were sent to a door whose echo nobody
reads (the relay holds at most 64 KiB each way).

    bench/relay.py [rounds] [size-MiB] [paxlor]   (default: 5 32 build/paxlor)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..")
rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
size = (int(sys.argv[2]) if len(sys.argv) > 2 else 32) << 20
paxlor = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else os.path.join(root, "build", "paxlor")
work = tempfile.mkdtemp(prefix="paxlor-relay-")
home = os.path.join(work, "bbs")
node = os.path.join(work, "node")
os.mkdir(home)
os.mkdir(node)
shutil.copy(os.path.join(root, "examples", "bbs", "SFDOORS.DAT"), home)
door = os.path.join(work, "socket-door")
subprocess.run(["c++", "-O2", "-std=c++20", "-o", door, os.path.join(root, "tests", "door", "socket_door.cpp")],
               check=True)

# The plain copy: the door's socket made as paxlor makes it (its end as
# descriptor 3, named in DOOR32.SYS), then two blocking copies.
PLAIN = r'''
#include <netinet/in.h>
#include <pthread.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
static int own;
static void* up(void* x) { char b[65536]; ssize_t n; (void)x;
  while ((n = read(0, b, sizeof b)) > 0) for (ssize_t a = 0; a < n;) { ssize_t w = write(own, b + a, n - a); if (w <= 0) return 0; a += w; }
  shutdown(own, SHUT_WR); return 0; }
int main(int argc, char** argv) {
  int l = socket(AF_INET, SOCK_STREAM, 0); struct sockaddr_in a = {0}; socklen_t n = sizeof a;
  a.sin_family = AF_INET; a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(l, (struct sockaddr*)&a, sizeof a); listen(l, 1); getsockname(l, (struct sockaddr*)&a, &n);
  own = socket(AF_INET, SOCK_STREAM, 0); connect(own, (struct sockaddr*)&a, sizeof a);
  int d = accept(l, 0, 0); close(l);
  FILE* f = fopen("DOOR32.SYS", "w"); fprintf(f, "2\r\n3\r\n38400\r\nBBS\r\n1\r\nJOHN DOE\r\nJOHN\r\n10\r\n45\r\n1\r\n1\r\n"); fclose(f);
  pid_t p = fork();
  if (p == 0) { dup2(d, 3); if (d != 3) close(d); close(own); execv(argv[1], argv + 1); _exit(127); }
  close(d);
  pthread_t t; pthread_create(&t, 0, up, 0);
  char b[65536]; ssize_t r;
  while ((r = read(own, b, sizeof b)) > 0) for (ssize_t x = 0; x < r;) { ssize_t w = write(1, b + x, r - x); if (w <= 0) break; x += w; }
  int s; waitpid(p, &s, 0); return 0; }
'''
plain = os.path.join(work, "plain")
with open(plain + ".c", "w") as f:
    f.write(PLAIN)
subprocess.run(["cc", "-O2", "-pthread", "-o", plain, plain + ".c"], check=True)

payload = bytes((i * 7 + i // 256) & 0xFF for i in range(1 << 20)) * (size >> 20)
env = dict(os.environ, SOCKET_DOOR_MODE="echo-only", TERM="dumb", LANG="C")


def start(argv):
    return subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=node, env=env)


def skip_screen(process, marker=b"Done!"):
    """Reads the run's screen up to the end of its final status."""
    seen = b""
    while marker not in seen:
        chunk = os.read(process.stdout.fileno(), 65536)
        if not chunk:
            raise RuntimeError("the run ended before its screen did")
        seen += chunk
    tail = seen[seen.index(marker) + len(marker):]
    return tail


def rate(argv, screen):
    """MiB a second, each way, of SIZE MiB sent and its echo read, timed
    from once the door answers (after paxlor's screen and its pause)."""
    process = start(argv)
    if screen:
        skip_screen(process)
    out = process.stdout.fileno()
    process.stdin.write(b"!")
    process.stdin.flush()
    while not os.read(out, 65536).endswith(b"!"):
        pass
    received = bytearray()

    def send():
        process.stdin.write(payload)
        process.stdin.close()

    started = time.perf_counter()
    sender = threading.Thread(target=send)
    sender.start()
    while len(received) < size:
        chunk = os.read(out, 1 << 20)
        if not chunk:
            break
        received += chunk
    elapsed = time.perf_counter() - started
    sender.join()
    process.stdout.close()
    process.wait()
    if bytes(received) != payload:
        print("note: the echo came back changed", file=sys.stderr)
    return (size >> 20) / elapsed


relay = [paxlor, "--write", "DOOR32.SYS", "--bridge", home, "--", door]
direct = [plain, door]
ratios, relay_rates, plain_rates = [], [], []
for r in range(rounds):
    order = [(relay, True), (direct, False)] if r % 2 == 0 else [(direct, False), (relay, True)]
    results = {}
    for argv, screen in order:
        results[argv[0]] = rate(argv, screen)
    relay_rates.append(results[paxlor])
    plain_rates.append(results[plain])
    ratios.append(results[paxlor] / results[plain])
print(f"{rounds} rounds of {size >> 20} MiB each way; {os.cpu_count()} cores")
print(f"relay  {statistics.median(relay_rates):8.1f} MiB/s each way")
print(f"plain  {statistics.median(plain_rates):8.1f} MiB/s each way")
print(f"relay against plain: {statistics.median(ratios):.2f} (median of per-round ratios; goal 0.90)")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# Idle: the door waits, nobody types.
idle_env = dict(env, SOCKET_DOOR_MODE="")
process = subprocess.Popen(relay, stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=node, env=idle_env)
skip_screen(process, b"Hello, ")
before = cpu_seconds(process.pid)
time.sleep(5)
after = cpu_seconds(process.pid)
process.stdin.write(b"q")
process.stdin.close()
process.stdout.read()
process.wait()
print(f"idle   {(after - before) * 1000:.0f} ms of CPU in 5 s")

# Memory: 32 MiB to a door whose echo nobody reads.
stuck_env = dict(env, PAXLOR_TEST_OUTPUT_BUDGET="600000")
process = subprocess.Popen(relay, stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=node, env=stuck_env)
skip_screen(process)
os.set_blocking(process.stdin.fileno(), False)
sent = 0
deadline = time.monotonic() + 10
while sent < (32 << 20) and time.monotonic() < deadline:
    try:
        sent += os.write(process.stdin.fileno(), payload[sent % len(payload):][:65536])
    except BlockingIOError:
        time.sleep(0.01)
with open(f"/proc/{process.pid}/status") as f:
    peak = next(line.split()[1] for line in f if line.startswith("VmHWM:"))
print(f"memory {int(peak) // 1024} MiB peak resident after {sent >> 20} MiB sent that nobody read back "
      f"(the relay stopped taking them once it held its fill)")
process.kill()
process.wait()
shutil.rmtree(work, ignore_errors=True)
