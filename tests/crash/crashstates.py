"""Crash states of a traced write, under a weak model of what a disk keeps.

A write is run under `strace -f`; its trace (open, openat, creat, write, pwrite64, writev,
pwritev, lseek, read, ftruncate, truncate, fallocate, copy_file_range, sendfile, fsync,
fdatasync, syncfs, sync, rename, renameat, renameat2, link, linkat, unlink, unlinkat, mkdir,
mkdirat, rmdir, dup, dup2, dup3, fcntl, close) is replayed on a model of the files under a few
root folders, and every state that a crash at any moment could leave on the disk is built:

- a crash can come between any two calls;
- the contents of a file that were not yet synced (fsync, fdatasync) may be lost or partly kept:
  every in-order prefix of its writes, cut at page size (4 KiB), and besides a bounded number of
  random subsets of those pages (seeded, so that a run is repeatable);
- a folder entry (a file made, renamed, linked, unlinked, a folder made) lasts only once its
  folder has been synced; before that it may be there or not, whatever the other entries did,
  and a rename or link may last before the file's unsynced contents do;
- a name is reachable only when every folder on its way down from the root is.

In each state the target must hold its old bytes (or be absent, when it was) or its new bytes,
or else the old bytes must be whole in a file of the kept-copy folder; once the writer has said
that the write is done (a marker it writes to standard output), only the new bytes will do.

Used as a tool:
    crashstates.py --root DIR [--root DIR...] --target FILE [--kept DIR] [--marker TEXT]
                   [--drop file-sync|folder-sync] -- COMMAND...
The exit status is 0 when no state breaks the rule, 1 when one does (it is printed), 2 when the
run or the trace could not be used.
"""

import argparse
import itertools
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

PAGE = 4096
# Bounds of the enumeration: random page subsets per file and crash point, and the folder
# entries up to which every subset is tried (beyond, random ones).
RANDOM_SUBSETS = 16
ALL_ENTRY_SUBSETS_UP_TO = 8
RANDOM_ENTRY_SUBSETS = 256
SEED = 18

TRACED = ("open,openat,creat,write,pwrite64,writev,pwritev,pwritev2,lseek,read,ftruncate,"
          "truncate,fallocate,copy_file_range,sendfile,fsync,fdatasync,syncfs,sync,rename,"
          "renameat,renameat2,link,linkat,unlink,unlinkat,mkdir,mkdirat,rmdir,dup,dup2,dup3,"
          "fcntl,close")


class TraceError(Exception):
    """The trace holds something the model cannot follow."""


def strace_command(trace: Path, command):
    return ["strace", "-f", "-qq", "-o", str(trace), "-xx", "-s", str(1 << 22),
            "-e", "raw=read", "-e", f"trace={TRACED}", *command]


# ---- parsing ----------------------------------------------------------------------------------

LINE = re.compile(r"^(\d+)\s+(.*)$")
CALL = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\w+|\?)(?:\s.*)?$", re.S)


def split_args(text):
    """The top-level arguments of a call as strings."""
    args, depth, start, quoted, i = [], 0, 0, False, 0
    while i < len(text):
        c = text[i]
        if quoted:
            if c == "\\":
                i += 1
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted = True
        elif c in "[{(":
            depth += 1
        elif c in "]})":
            depth -= 1
        elif c == "," and depth == 0:
            args.append(text[start:i].strip())
            start = i + 1
        i += 1
    if text.strip():
        args.append(text[start:].strip())
    return args


STRING = re.compile(r'"((?:\\x[0-9a-f]{2})*)"(\.\.\.)?')


def string(arg):
    m = STRING.match(arg)
    if not m:
        raise TraceError(f"not a string: {arg[:80]}")
    if m.group(2):
        raise TraceError("a string cut short in the trace")
    return bytes.fromhex(m.group(1).replace("\\x", ""))


def strings(arg):
    out = b""
    for m in STRING.finditer(arg):
        if m.group(2):
            raise TraceError("a string cut short in the trace")
        out += bytes.fromhex(m.group(1).replace("\\x", ""))
    return out


def number(arg):
    arg = arg.strip().strip("[]")
    return int(arg, 0)


def calls(trace_text):
    """(name, args, result) of every finished call, in the order they finished."""
    pending = {}
    for line in trace_text.splitlines():
        m = LINE.match(line)
        if not m:
            continue
        pid, rest = m.group(1), m.group(2)
        if rest.startswith("+++") or rest.startswith("---"):
            continue
        if rest.endswith("<unfinished ...>"):
            pending[pid] = rest[: -len("<unfinished ...>")].rstrip()
            continue
        r = re.match(r"^<\.\.\. \w+ resumed>\s?(.*)$", rest, re.S)
        if r:
            rest = pending.pop(pid, "") + r.group(1)
        c = CALL.match(rest)
        if not c:
            continue
        result = c.group(3)
        if result == "?":
            continue
        yield c.group(1), split_args(c.group(2)), int(result, 0)


# ---- the model --------------------------------------------------------------------------------

@dataclass
class Content:
    """A change to a file's bytes: bytes at an offset, a new size, or room up to an end."""
    seq: int
    inode: int
    kind: str  # "write", "size", "room"
    offset: int = 0
    data: bytes = b""


@dataclass
class Entry:
    """A change to folder entries: each (path, value) with value an inode, "dir" or None."""
    seq: int
    effects: list
    folders: frozenset
    what: str


@dataclass
class Sync:
    seq: int
    kind: str  # "file", "folder", "all"
    what: object = None  # the inode, or the folder's path
    label: str = ""


@dataclass
class Model:
    roots: list
    names: dict = field(default_factory=dict)  # path -> inode or "dir", as the program sees it
    data: dict = field(default_factory=dict)  # inode -> bytearray, as the program sees it
    initial_names: dict = field(default_factory=dict)
    initial_data: dict = field(default_factory=dict)
    contents: list = field(default_factory=list)
    entries: list = field(default_factory=list)
    syncs: list = field(default_factory=list)
    marker: int = None  # the step at which the writer said the write was done
    steps: int = 0
    fds: dict = field(default_factory=dict)  # fd -> dict(kind, inode|path, pos, append)
    next_inode: int = 1
    cwd: str = "/"

    def inside(self, path):
        return any(path == r or path.startswith(r + "/") for r in self.roots)

    def new_inode(self, data=b""):
        inode = self.next_inode
        self.next_inode += 1
        self.data[inode] = bytearray(data)
        return inode


def snapshot(roots):
    """Every file and folder under the roots, as a model's starting state (all on the disk)."""
    model = Model(roots=[os.path.realpath(r) for r in roots])
    by_ino = {}
    for root in model.roots:
        for folder, dirs, files in os.walk(root):
            if folder != root:
                model.names[folder] = "dir"
            for name in files:
                path = os.path.join(folder, name)
                st = os.lstat(path)
                key = (st.st_dev, st.st_ino)
                if key not in by_ino:
                    by_ino[key] = model.new_inode(Path(path).read_bytes())
                model.names[path] = by_ino[key]
    model.initial_names = dict(model.names)
    model.initial_data = {i: bytes(d) for i, d in model.data.items()}
    return model


def folder_of(path):
    return os.path.dirname(path)


class Replay:
    def __init__(self, model: Model, marker: bytes):
        self.m = model
        self.marker = marker

    def path(self, dirfd, name):
        name = os.fsdecode(name)
        if name.startswith("/"):
            return os.path.normpath(name)
        if dirfd == "AT_FDCWD":
            base = self.m.cwd
        else:
            entry = self.m.fds.get(number(dirfd))
            if not entry or entry["kind"] != "dir":
                return None
            base = entry["path"]
        return os.path.normpath(os.path.join(base, name))

    def step(self):
        self.m.steps += 1
        return self.m.steps

    def content(self, inode, kind, offset=0, data=b""):
        buf = self.m.data[inode]
        if kind == "write":
            if offset > len(buf):
                buf.extend(bytes(offset - len(buf)))
            buf[offset:offset + len(data)] = data
            # Page pieces: each may last or not on its own.
            at = offset
            while at < offset + len(data):
                end = min((at // PAGE + 1) * PAGE, offset + len(data))
                self.m.contents.append(Content(self.step(), inode, "write", at,
                                               bytes(data[at - offset:end - offset])))
                at = end
        elif kind == "size":
            if offset < len(buf):
                del buf[offset:]
            else:
                buf.extend(bytes(offset - len(buf)))
            self.m.contents.append(Content(self.step(), inode, "size", offset))
        elif kind == "room":
            if offset > len(buf):
                buf.extend(bytes(offset - len(buf)))
                self.m.contents.append(Content(self.step(), inode, "room", offset))

    def entry(self, effects, what):
        for path, value in effects:
            if value is None:
                self.m.names.pop(path, None)
            else:
                self.m.names[path] = value
        self.m.entries.append(Entry(self.step(), effects,
                                    frozenset(folder_of(p) for p, _ in effects), what))

    def open(self, path, flags, fd):
        if path is not None and "O_DIRECTORY" in flags and not self.m.inside(path):
            # A folder on the way to the roots, which later calls may start from.
            self.m.fds[fd] = {"kind": "dir", "path": path}
            return
        if path is None or not self.m.inside(path):
            self.m.fds.pop(fd, None)
            return
        value = self.m.names.get(path)
        if "O_TMPFILE" in flags:
            self.m.fds[fd] = {"kind": "file", "inode": self.m.new_inode(), "pos": 0,
                              "append": False}
            return
        if value == "dir" or "O_DIRECTORY" in flags:
            self.m.fds[fd] = {"kind": "dir", "path": path}
            return
        if value is None:
            if "O_CREAT" not in flags:
                raise TraceError(f"{path} opened, but the model has no such file")
            value = self.m.new_inode()
            self.entry([(path, value)], f"create {path}")
        elif "O_TRUNC" in flags and ("O_WRONLY" in flags or "O_RDWR" in flags):
            self.content(value, "size", 0)
        self.m.fds[fd] = {"kind": "file", "inode": value, "pos": 0, "append": "O_APPEND" in flags}

    def file(self, fd):
        entry = self.m.fds.get(number(fd))
        return entry if entry and entry["kind"] == "file" else None

    def write(self, entry, data, offset=None):
        if offset is None:
            if entry["append"]:
                entry["pos"] = len(self.m.data[entry["inode"]])
            offset = entry["pos"]
            entry["pos"] += len(data)
        self.content(entry["inode"], "write", offset, data)

    def run(self, name, a, result):
        m = self.m
        if result < 0 and name not in ("exit_group",):
            return
        if name in ("open", "creat"):
            flags = a[1] if name == "open" else "O_WRONLY|O_CREAT|O_TRUNC"
            self.open(self.path("AT_FDCWD", string(a[0])), flags, result)
        elif name == "openat":
            self.open(self.path(a[0], string(a[1])), a[2], result)
        elif name in ("write", "pwrite64", "writev", "pwritev", "pwritev2"):
            fd = number(a[0])
            data = string(a[1]) if name in ("write", "pwrite64") else strings(a[1])
            data = data[:result]
            if fd == 1 and self.marker and self.marker in data:
                m.marker = m.steps
                return
            entry = self.file(a[0])
            if entry:
                offset = number(a[3]) if name in ("pwrite64", "pwritev", "pwritev2") else None
                self.write(entry, data, offset)
        elif name == "lseek":
            entry = m.fds.get(number(a[0]))
            if entry and entry["kind"] == "file":
                entry["pos"] = result
        elif name == "read":
            entry = self.file(a[0])
            if entry:
                entry["pos"] += result
        elif name == "ftruncate":
            entry = self.file(a[0])
            if entry:
                self.content(entry["inode"], "size", number(a[1]))
        elif name == "truncate":
            path = self.path("AT_FDCWD", string(a[0]))
            if m.inside(path) and isinstance(m.names.get(path), int):
                self.content(m.names[path], "size", number(a[1]))
        elif name == "fallocate":
            entry = self.file(a[0])
            if entry and "FALLOC_FL_KEEP_SIZE" not in a[1] and a[1].strip() in ("0", ""):
                self.content(entry["inode"], "room", number(a[2]) + number(a[3]))
            elif entry and a[1].strip() not in ("0", "FALLOC_FL_KEEP_SIZE"):
                raise TraceError(f"fallocate mode {a[1]} is not modelled")
        elif name in ("copy_file_range", "sendfile"):
            if name == "copy_file_range":
                src, src_off, dst, dst_off = a[0], a[1], a[2], a[3]
            else:
                dst, src, src_off, dst_off = a[0], a[1], a[2], "NULL"
            source, target = self.file(src), self.file(dst)
            if target:
                if not source:
                    raise TraceError(f"{name} from a file outside the model")
                start = number(src_off) if src_off != "NULL" else source["pos"]
                data = bytes(m.data[source["inode"]][start:start + result])
                if src_off == "NULL":
                    source["pos"] += result
                self.write(target, data, number(dst_off) if dst_off != "NULL" else None)
        elif name in ("fsync", "fdatasync"):
            entry = m.fds.get(number(a[0]))
            if entry and entry["kind"] == "file":
                m.syncs.append(Sync(self.step(), "file", entry["inode"], f"{name}({a[0]})"))
            elif entry:
                m.syncs.append(Sync(self.step(), "folder", entry["path"],
                                    f"{name} of folder {entry['path']}"))
        elif name in ("syncfs", "sync"):
            m.syncs.append(Sync(self.step(), "all", None, name))
        elif name in ("rename", "renameat", "renameat2"):
            if name == "rename":
                old, new = self.path("AT_FDCWD", string(a[0])), self.path("AT_FDCWD", string(a[1]))
            else:
                old, new = self.path(a[0], string(a[1])), self.path(a[2], string(a[3]))
                if name == "renameat2" and "RENAME_EXCHANGE" in a[4]:
                    raise TraceError("RENAME_EXCHANGE is not modelled")
            if m.inside(old) or m.inside(new):
                value = m.names.get(old)
                if value is None:
                    raise TraceError(f"rename of {old}, which the model does not have")
                if value == "dir":
                    raise TraceError("a folder renamed: not modelled")
                self.entry([(old, None), (new, value)], f"rename {old} -> {new}")
        elif name in ("link", "linkat"):
            if name == "link":
                src, new = string(a[0]), self.path("AT_FDCWD", string(a[1]))
                inode = m.names.get(self.path("AT_FDCWD", src))
            else:
                new = self.path(a[2], string(a[3]))
                src = string(a[1])
                proc = re.match(rb"^/proc/self/fd/(\d+)$", src)
                if proc or (src == b"" and "AT_EMPTY_PATH" in a[4]):
                    entry = self.file(proc.group(1).decode() if proc else a[0])
                    inode = entry["inode"] if entry else None
                else:
                    inode = m.names.get(self.path(a[0], src))
            if m.inside(new):
                if not isinstance(inode, int):
                    raise TraceError(f"link to {new} of a file the model does not have")
                self.entry([(new, inode)], f"link {new}")
        elif name in ("unlink", "unlinkat", "rmdir"):
            path = (self.path("AT_FDCWD", string(a[0])) if name != "unlinkat"
                    else self.path(a[0], string(a[1])))
            if path and m.inside(path):
                self.entry([(path, None)], f"unlink {path}")
        elif name in ("mkdir", "mkdirat"):
            path = (self.path("AT_FDCWD", string(a[0])) if name == "mkdir"
                    else self.path(a[0], string(a[1])))
            if path and m.inside(path):
                self.entry([(path, "dir")], f"mkdir {path}")
        elif name in ("dup", "dup2", "dup3") or (name == "fcntl" and "F_DUPFD" in a[1]):
            entry = m.fds.get(number(a[0]))
            if entry:
                m.fds[result] = entry
        elif name == "close":
            m.fds.pop(number(a[0]), None)


def replay(model, trace_text, marker):
    r = Replay(model, marker)
    for name, args, result in calls(trace_text):
        r.run(name, args, result)
    return model


# ---- dropping a sync, to show that the checker sees it ----------------------------------------

def drop(model, kind, target):
    """Removes from the model the sync that a careless writer would leave out: the sync of the
    new file before it takes the target's name, or the sync of the target's folder after it."""
    renames = [e for e in model.entries if any(p == target and isinstance(v, int)
                                               for p, v in e.effects)]
    if not renames:
        raise TraceError("no file took the target's name: nothing to drop")
    last = renames[-1]
    inode = next(v for p, v in last.effects if p == target)
    if kind == "file-sync":
        chosen = [s for s in model.syncs if s.kind == "file" and s.what == inode and
                  s.seq < last.seq]
    else:
        chosen = [s for s in model.syncs if s.kind == "folder" and s.what == folder_of(target)
                  and s.seq > last.seq]
    if not chosen:
        raise TraceError(f"the trace has no {kind} to drop")
    model.syncs = [s for s in model.syncs if s not in chosen]
    return [s.label for s in chosen]


# ---- crash states -----------------------------------------------------------------------------

@dataclass
class Outcome:
    states: int = 0
    points: int = 0
    violation: str = None


def apply(base, ops):
    buf = bytearray(base)
    for op in ops:
        if op.kind == "write":
            if op.offset > len(buf):
                buf.extend(bytes(op.offset - len(buf)))
            buf[op.offset:op.offset + len(op.data)] = op.data
        elif op.kind == "size":
            if op.offset < len(buf):
                del buf[op.offset:]
            else:
                buf.extend(bytes(op.offset - len(buf)))
        elif op.kind == "room" and op.offset > len(buf):
            buf.extend(bytes(op.offset - len(buf)))
    return bytes(buf)


def subsets(items, rng, all_up_to, randoms):
    """Every in-order prefix, then every subset of a few items, or random ones of many."""
    n = len(items)
    seen = set()
    for k in range(n + 1):
        key = tuple(range(k))
        seen.add(key)
        yield [items[i] for i in key]
    if n <= all_up_to:
        for mask in range(1 << n):
            key = tuple(i for i in range(n) if mask >> i & 1)
            if key not in seen:
                seen.add(key)
                yield [items[i] for i in key]
        return
    for _ in range(randoms):
        key = tuple(i for i in range(n) if rng.random() < 0.5)
        if key not in seen:
            seen.add(key)
            yield [items[i] for i in key]


def describe(data):
    if data is None:
        return "absent"
    return f"{len(data)} bytes {data[:24].hex(' ')}{' …' if len(data) > 24 else ''}"


def check(model, target, kept, old, new):
    """Builds the crash states at every point of the trace and checks each; stops at the first
    one that breaks the rule."""
    rng = random.Random(SEED)
    out = Outcome()
    target = os.path.realpath(target)
    kept = os.path.realpath(kept) if kept else None
    points = sorted({0, model.steps} | {op.seq for op in model.contents} |
                    {e.seq for e in model.entries} | {s.seq for s in model.syncs})
    for point in points:
        out.points += 1
        done = model.marker is not None and point >= model.marker
        syncs = [s for s in model.syncs if s.seq <= point]

        def lasting(seq, kind, what):
            return any(s.seq > seq and (s.kind == "all" or (s.kind == kind and s.what == what))
                       for s in syncs)

        entries = [e for e in model.entries if e.seq <= point]
        sure = [e for e in entries if all(lasting(e.seq, "folder", f) for f in e.folders)]
        unsure = [e for e in entries if e not in sure]
        for chosen in subsets(unsure, rng, ALL_ENTRY_SUBSETS_UP_TO, RANDOM_ENTRY_SUBSETS):
            persisted = sorted(sure + chosen, key=lambda e: e.seq)
            names = dict(model.initial_names)
            for e in persisted:
                for path, value in e.effects:
                    if value is None:
                        names.pop(path, None)
                    else:
                        names[path] = value

            def reachable(path):
                folder = folder_of(path)
                while not any(folder == r for r in model.roots):
                    if names.get(folder) != "dir":
                        return False
                    folder = folder_of(folder)
                return True

            def variants(inode):
                ops = [op for op in model.contents if op.inode == inode and op.seq <= point]
                firm = [op for op in ops if lasting(op.seq, "file", inode)]
                loose = [op for op in ops if op not in firm]
                base = apply(model.initial_data.get(inode, b""), firm)
                return [apply(base, s) for s in subsets(loose, rng, 4, RANDOM_SUBSETS)]

            at_target = names.get(target) if reachable(target) else None
            targets = [None] if not isinstance(at_target, int) else variants(at_target)
            copies = []
            if kept:
                for path, value in names.items():
                    if isinstance(value, int) and folder_of(path) == kept and reachable(path):
                        copies.append((path, variants(value)))
            combos = 1
            for _, v in copies:
                combos *= len(v)
            for data in targets:
                fine = data == new if done else data in (old, new)
                if fine:
                    out.states += combos
                    continue
                # The old bytes must be whole in a kept copy, whichever state each copy is in.
                for combo in itertools.product(*[v for _, v in copies]):
                    out.states += 1
                    if done or old not in combo:
                        out.violation = (
                            f"crash after step {point} of {model.steps}"
                            f"{' (after the write said it was done)' if done else ''}: "
                            f"target holds {describe(data)}; old {describe(old)}, new "
                            f"{describe(new)}; kept copies: "
                            f"{[describe(c) for c in combo] or 'none'}; entries kept: "
                            f"{[e.what for e in persisted]}")
                        return out
    return out


# ---- the tool ---------------------------------------------------------------------------------

def run_traced(roots, target, kept, command, marker=b"crashwriter: written\n", drop_sync=None,
               env=None):
    """Runs the command under strace and checks its crash states: (Outcome, dropped, output).
    The target is a path, or a call that names it once the command has run (a new file whose
    name the writer chose)."""
    if not shutil.which("strace"):
        raise TraceError("strace is not installed")
    named = not callable(target)
    if named:
        target = os.path.realpath(target)
    old = Path(target).read_bytes() if named and os.path.isfile(target) else None
    model = snapshot(roots)
    with tempfile.TemporaryDirectory(prefix="crashstates-") as tmp:
        trace = Path(tmp) / "trace"
        proc = subprocess.run(strace_command(trace, command), capture_output=True, env=env,
                              timeout=120)
        if proc.returncode != 0:
            raise TraceError(f"{' '.join(command)} ended with {proc.returncode}: "
                             f"{proc.stderr.decode(errors='replace')[-2000:]}")
        model.cwd = os.getcwd()
        replay(model, trace.read_text(encoding="ascii", errors="replace"), marker)
    if not named:
        target = os.path.realpath(target())
        if target in model.initial_names:
            raise TraceError("the writer's new file was there before")
    new = Path(target).read_bytes() if os.path.isfile(target) else None
    if new is None or new == old:
        raise TraceError("the write left the target without new bytes")
    if marker and model.marker is None:
        raise TraceError("the writer never said that the write was done")
    dropped = drop(model, drop_sync, target) if drop_sync else []
    return check(model, target, kept, old, new), dropped, proc


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", action="append", required=True)
    parser.add_argument("--target", required=True)
    parser.add_argument("--kept")
    parser.add_argument("--marker", default="crashwriter: written\n")
    parser.add_argument("--drop", choices=("file-sync", "folder-sync"))
    parser.add_argument("command", nargs="+")
    a = parser.parse_args()
    try:
        out, dropped, _ = run_traced(a.root, a.target, a.kept, a.command,
                                     a.marker.encode(), a.drop)
    except TraceError as e:
        print(f"crashstates: {e}")
        return 2
    if dropped:
        print(f"dropped from the trace: {', '.join(dropped)}")
    print(f"{out.states} crash states at {out.points} points")
    if out.violation:
        print(f"VIOLATION: {out.violation}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
