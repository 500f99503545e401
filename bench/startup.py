#!/usr/bin/env python3
"""Start-up cost of a conversion, against `true` and an awk one-liner.

A conversion is mostly process start-up, so it is measured against the
cheapest process there is.  Each round runs every command once, in an
order that turns by one each round, so that no command always runs first
or after the same one; a ratio is taken within each round, and the median
of those per-round ratios is printed.  Two modes:

  stream  standard output /dev/null; the commands are `true`, each paxlor,
          and mawk running the one-liner that writes the same DOORFILE.SR
  pty     an 80x25 pseudo-terminal that is the run's controlling terminal,
          drained to its end; the commands are `true` and each paxlor

An empty program linked statically against glibc, as paxlor is, runs
beside them when a C compiler is there: the floor of glibc's start-up.
Then the instructions of one run (callgrind: the same count every time) in
both modes, for each drop file format given as FILE, against the home
form, for a run that writes every format (--write) and for a run that
starts `true` as its door (-- true, counted up to the exec); and the system
calls of one run in both modes (strace).  Several binaries (say, before
and after a change) are measured in the same run.

    bench/startup.py [rounds] [paxlor ...]      (default: 1500 build/paxlor)
"""
import fcntl
import os
import pty
import re
import shutil
import statistics
import subprocess
import struct
import sys
import tempfile
import termios
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.join(here, "..")
rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 1500
binaries = [os.path.abspath(b) for b in sys.argv[2:]] or [os.path.join(root, "build", "paxlor")]
true = shutil.which("true")
mawk = shutil.which("mawk")
work = tempfile.mkdtemp(prefix="paxlor-bench-")
home = os.path.join(work, "bbs")
node = os.path.join(work, "node")
os.mkdir(home)
os.mkdir(node)
shutil.copy(os.path.join(root, "examples", "bbs", "SFDOORS.DAT"), home)
env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")

# Writes DOORFILE.SR from SFDOORS.DAT as a conversion does.
AWK = r'''BEGIN{ORS="\r\n"} {sub(/\r$/,"")} NR<=32{l[NR]=$0} NR==32{exit}
END{print l[2]; print (l[10]=="TRUE")?"1":"0"; print "1"; print "24";
if(l[5]=="0"){print "0"; print "0"} else {print l[5]; print l[6]}; print l[7]}'''
AWK_OUT = os.path.join(node, "DOORFILE.awk")

# One drop file of each format, each in a directory of its own beside the
# home, so that every path is as long as the home form's.
FORMATS = {
    "DOOR.SYS": "synchronet-door-sys-remote",
    "DOOR32.SYS": "synchronet-door32-sys",
    "DORINFO3.DEF": "synchronet-dorinfo-def",
    "CHAIN.TXT": "synchronet-chain-txt",
    "CALLINFO.BBS": "synchronet-callinfo-bbs",
    "BBSDEV.DRP": "enigma-bbsdev-drp",
}
# The run that writes every format it can (--write), DOORFILE.SR among them.
OUTPUTS = ["DOORFILE.SR", "SFDOORS.DAT", "DOOR.SYS", "DOOR32.SYS", "DORINFO1.DEF", "CHAIN.TXT", "CALLINFO.BBS",
           "BBSDEV.DRP"]
WRITE_ALL = [argument for name in OUTPUTS for argument in ("--write", name)]
drop_files = {}
for name, fixture in FORMATS.items():
    directory = os.path.join(work, "bb" + str(len(drop_files)))
    os.mkdir(directory)
    shutil.copy(os.path.join(root, "tests", "dropfiles", fixture, name), directory)
    drop_files[name] = os.path.join(directory, name)


# The commands start with posix_spawn, the cheapest way there is, so that
# little of what is measured is the harness's own.
def spawn(argv, actions, setsid=False):
    return os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=setsid)


# The floor: a program that does nothing, linked statically against glibc
# as paxlor is; what it costs is glibc's start-up and the kernel's.
floor = None
if shutil.which("cc"):
    source = os.path.join(work, "floor.c")
    with open(source, "w") as f:
        f.write("int main(void) { return 0; }\n")
    floor = os.path.join(work, "floor")
    if subprocess.run(["cc", "-O2", "-static", "-o", floor, source], check=False).returncode != 0:
        floor = None


def stream_run(argv, stdout=os.devnull):
    actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)]
    start = time.perf_counter()
    os.waitpid(spawn(argv, actions), 0)
    return time.perf_counter() - start


def open_pty():
    master, slave = pty.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return master, slave


def drain(master):
    out = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
    return out


# In a session of its own, the child's first open of the terminal makes it
# the controlling terminal.
def pty_actions(slave):
    return [(os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0), (os.POSIX_SPAWN_DUP2, 0, 1),
            (os.POSIX_SPAWN_DUP2, 0, 2)]


def pty_run(argv):
    master, slave = open_pty()
    actions = pty_actions(slave)
    start = time.perf_counter()
    child = spawn(argv, actions, setsid=True)
    os.close(slave)
    drain(master)
    os.waitpid(child, 0)
    elapsed = time.perf_counter() - start
    os.close(master)
    return elapsed


def measure(commands, run):
    """The median per-round ratio of each command's time to the first's."""
    times = [[] for _ in commands]
    for r in range(rounds):
        for k in range(len(commands)):
            i = (r + k) % len(commands)
            times[i].append(run(*commands[i]))
    base = times[0]
    return [(statistics.median(t), statistics.median(a / b for a, b in zip(t, base))) for t in times]


def instructions(argv, in_pty=False):
    log = os.path.join(work, "callgrind.log")
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", "--log-file=" + log] + argv
    command[0] = shutil.which(command[0])
    (pty_run if in_pty else stream_run)(command)
    with open(log) as f:
        found = re.search(r"refs:\s+([\d,]+)", f.read())
    return int(found.group(1).replace(",", "")) if found else 0


def instructions_to_exec(argv):
    """The instructions of a run that becomes its door, counted up to the exec.

    The process ends as the door, so callgrind writes no summary at its
    end: its profile is dumped as execv is entered instead."""
    out = os.path.join(work, "callgrind.out")
    command = [shutil.which("valgrind"), "--tool=callgrind", "--callgrind-out-file=" + out, "--dump-before=execv",
               "--log-file=/dev/null"] + argv
    stream_run(command)
    total = 0
    for name in os.listdir(work):
        if name.startswith("callgrind.out."):
            with open(os.path.join(work, name)) as f:
                found = re.search(r"^summary:\s+(\d+)", f.read(), re.M)
            total = int(found.group(1)) if found else total
            os.remove(os.path.join(work, name))
    return total


def system_calls(argv, in_pty=False):
    log = os.path.join(work, "strace.log")
    command = [shutil.which("strace"), "-c", "-o", log] + argv
    (pty_run if in_pty else stream_run)(command)
    with open(log) as f:
        total = [line.split() for line in f if line.rstrip().endswith(" total")]
    return int(total[0][3]) if total else 0


def knows_write(binary):
    shown = subprocess.run([binary, "--help"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    return b"--write" in shown.stdout


def knows_door(binary):
    shown = subprocess.run([binary, "--help"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    return b"-- DOOR" in shown.stdout


os.chdir(node)
print(f"{rounds} rounds; median of per-round ratios; {os.cpu_count()} cores")
stream_commands = [([true],)] + [([b, home],) for b in binaries]
if mawk:
    stream_commands.append(([mawk, AWK, os.path.join(home, "SFDOORS.DAT")], AWK_OUT))
if floor:
    stream_commands.append(([floor],))
results = measure(stream_commands, stream_run)
print(f"stream  true {results[0][0] * 1e3:7.3f} ms")
if floor:
    print(f"stream  floor (an empty static program): {results[-1][0] * 1e3:7.3f} ms  {results[-1][1]:5.2f}x true")
    results.pop()
awk_median = results[-1][0] if mawk else None
for binary, (median, ratio) in zip(binaries, results[1:]):
    line = f"stream  {binary}: {median * 1e3:7.3f} ms  {ratio:5.2f}x true"
    if mawk:
        line += f"  {median / awk_median:5.2f}x mawk ({awk_median * 1e3:.3f} ms)"
    print(line)
if mawk:
    with open(AWK_OUT, "rb") as a, open(os.path.join(node, "DOORFILE.SR"), "rb") as p:
        if a.read() != p.read():
            print("note: the awk one-liner's DOORFILE.SR differs from the conversion's")

pty_commands = [([true],)] + [([b, home],) for b in binaries] + ([([floor],)] if floor else [])
results = measure(pty_commands, pty_run)
print(f"pty     true {results[0][0] * 1e3:7.3f} ms")
if floor:
    print(f"pty     floor (an empty static program): {results[-1][0] * 1e3:7.3f} ms  {results[-1][1]:5.2f}x true")
    results.pop()
for binary, (median, ratio) in zip(binaries, results[1:]):
    print(f"pty     {binary}: {median * 1e3:7.3f} ms  {ratio:5.2f}x true")

if shutil.which("valgrind"):
    for binary in binaries:
        stream = instructions([binary, home])
        in_pty = instructions([binary, home], in_pty=True)
        print(f"instructions {binary}: stream {stream:,}  pty {in_pty:,}")
        for name, path in drop_files.items():
            count = instructions([binary, path])
            print(f"    FILE {name:13} {count:,} ({(count / stream - 1) * 100:+.1f}% against the home form)")
        if knows_write(binary):
            every = instructions([binary] + WRITE_ALL + [home])
            extra = (every - stream) / (len(OUTPUTS) - 1)
            print(f"    --write all {len(OUTPUTS)}  {every:,} ({(every / stream - 1) * 100:+.1f}%; {extra:,.0f} for each file past DOORFILE.SR)")
        if knows_door(binary):
            door = instructions_to_exec([binary, home, "--", true])
            print(f"    -- true      {door:,} ({door - stream:+,} against the home form, up to the exec: the door's")
            print("                 search, its command, the final screen's pause and the signals given back)")
if shutil.which("strace"):
    for binary in binaries:
        print(f"system calls {binary}: stream {system_calls([binary, home])}  pty {system_calls([binary, home], in_pty=True)}")
shutil.rmtree(work, ignore_errors=True)
