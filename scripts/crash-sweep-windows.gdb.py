# The debugger side of scripts/crash-sweep-windows, loaded by gdb (-x) with
# the program under Wine as its inferior. It reads the program's own file
# (a PE image) for its entry point and its import table, waits until Wine
# has mapped the image, stops once at the entry point (the imports are bound
# by then) and puts a breakpoint on the functions the imports lead to, so
# that every call of them is seen, whichever module makes it.
#
# Environment:
#   QX_SWEEP_EXE    the program's .exe (the file gdb's inferior runs)
#   QX_SWEEP_LOG    where the lines below are written
#   QX_SWEEP_CALLS  the functions traced, separated by commas (default: all
#                   of TRACED below)
#   QX_SWEEP_KILL   empty: trace; "FUNCTION ORDINAL": kill the program with
#                   SIGKILL on entry to that call of that function
#
# Lines written: "started" at the entry point; in a trace, one line a call
# that changes the machine, "FUNCTION ORDINAL LABEL", the ordinal counting
# every call of that function; in a kill run, "killed FUNCTION ORDINAL".
import os
import signal
import struct

import gdb

# The Windows functions by which a run changes the machine, with the
# argument registers (Windows x64 convention) whose texts label a call,
# joined by "->". A function the program does not import is not traced.
TRACED = {
    "CreateFileW": ("rcx",),
    "CreateDirectoryW": ("rcx",),
    "DeleteFileW": ("rcx",),
    "RemoveDirectoryW": ("rcx",),
    "MoveFileExW": ("rcx", "rdx"),
    # The replacement, then the file it replaces.
    "ReplaceFileW": ("rdx", "rcx"),
    "SetFileInformationByHandle": (),
    "LockFileEx": (),
    "RegCreateKeyExW": ("rdx",),
    "RegSetValueExW": ("rdx",),
    "RegDeleteValueW": ("rdx",),
    "RegDeleteTreeW": ("rdx",),
    "RegDeleteKeyExW": ("rdx",),
    "CreateServiceW": ("rdx",),
    "StartServiceW": (),
    "ControlService": (),
    "DeleteService": (),
    "CreateProcessW": ("rdx",),
    "connect": (),
    # While the program waits for a tool, the tool runs: a kill there shows
    # what becomes of it. Labelled with the wait's time limit.
    "WaitForSingleObject": (),
}

OPEN_EXISTING = 3
REG_SZ = 1


def inferior():
    return gdb.selected_inferior()


def read(address, size):
    return bytes(inferior().read_memory(address, size))


def register(name):
    return int(gdb.parse_and_eval("$" + name)) & 0xFFFFFFFFFFFFFFFF


def wide_text(address, limit=260):
    """A NUL-terminated UTF-16 text in the inferior, '-' for none."""
    if address == 0:
        return "-"
    try:
        raw = read(address, limit * 2)
    except gdb.MemoryError:
        return "?"
    end = 0
    while end < len(raw) and raw[end : end + 2] != b"\0\0":
        end += 2
    return raw[:end].decode("utf-16-le", "replace")


def fifth_argument():
    """The fifth argument of a call stopped at the function's entry: above
    the return address and the four registers' home space."""
    return struct.unpack("<Q", read(register("rsp") + 0x28, 8))[0]


class Image:
    """Entry point and import table of a PE32+ file."""

    def __init__(self, path):
        with open(path, "rb") as stream:
            self.data = stream.read()
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        sections = struct.unpack_from("<H", self.data, pe + 6)[0]
        optional_size = struct.unpack_from("<H", self.data, pe + 20)[0]
        optional = pe + 24
        if struct.unpack_from("<H", self.data, optional)[0] != 0x20B:
            raise RuntimeError("not a 64-bit image")
        self.entry_rva = struct.unpack_from("<I", self.data, optional + 16)[0]
        self.base = struct.unpack_from("<Q", self.data, optional + 24)[0]
        self.sections = []
        for index in range(sections):
            at = optional + optional_size + 40 * index
            size, address, raw_size, raw_offset = struct.unpack_from("<IIII", self.data, at + 8)
            self.sections.append((address, max(size, raw_size), raw_offset))
        self.import_rva = struct.unpack_from("<I", self.data, optional + 112 + 8)[0]

    def offset(self, rva):
        for address, size, raw_offset in self.sections:
            if address <= rva < address + size:
                return raw_offset + rva - address
        raise RuntimeError("address %#x outside the image" % rva)

    def text(self, rva):
        at = self.offset(rva)
        return self.data[at : self.data.index(b"\0", at)].decode("ascii")

    def entry_bytes(self, count=16):
        at = self.offset(self.entry_rva)
        return self.data[at : at + count]

    def imports(self):
        """{function name: address of its slot in the import address table}"""
        slots = {}
        at = self.offset(self.import_rva)
        while True:
            names, _, _, _, bound = struct.unpack_from("<IIIII", self.data, at)
            if names == 0 and bound == 0:
                return slots
            index = 0
            while True:
                entry = struct.unpack_from("<Q", self.data, self.offset(names or bound) + 8 * index)[0]
                if entry == 0:
                    break
                if not entry & (1 << 63):
                    slots[self.text(entry + 2)] = self.base + bound + 8 * index
                index += 1
            at += 20


class Sweep:
    def __init__(self):
        self.image = Image(os.environ["QX_SWEEP_EXE"])
        self.log = open(os.environ["QX_SWEEP_LOG"], "w", buffering=1)
        kill = os.environ.get("QX_SWEEP_KILL", "").split()
        self.kill = (kill[0], int(kill[1])) if kill else None
        self.entry = self.image.base + self.image.entry_rva
        calls = os.environ.get("QX_SWEEP_CALLS", "")
        self.calls = set(calls.split(",")) if calls else set(TRACED)
        if self.kill:
            self.calls = {self.kill[0]}

    def mapped(self):
        try:
            return read(self.entry, 16) == self.image.entry_bytes()
        except gdb.MemoryError:
            return False

    def at_entry(self):
        self.log.write("started\n")
        for name, slot in self.image.imports().items():
            if name not in TRACED or name not in self.calls:
                continue
            target = struct.unpack("<Q", read(slot, 8))[0]
            Call(self, name, target)

    def call(self, name, ordinal):
        if self.kill:
            if ordinal != self.kill[1]:
                return False
            self.log.write("killed %s %d\n" % self.kill)
            os.kill(inferior().pid, signal.SIGKILL)
            return True
        if name == "CreateFileW" and fifth_argument() == OPEN_EXISTING:
            return False
        label = " -> ".join(wide_text(register(r)) for r in TRACED[name])
        if name == "WaitForSingleObject":
            label = "%d ms" % (register("rdx") & 0xFFFFFFFF)
        if name == "RegSetValueExW" and register("r9") == REG_SZ:
            label += " = " + wide_text(fifth_argument())
        self.log.write("%s %d %s\n" % (name, ordinal, label))
        return False


class Call(gdb.Breakpoint):
    def __init__(self, sweep, name, target):
        super().__init__("*%#x" % target, internal=True)
        self.sweep, self.name, self.count = sweep, name, 0

    def stop(self):
        self.count += 1
        return self.sweep.call(self.name, self.count)


class Entry(gdb.Breakpoint):
    def __init__(self, sweep):
        super().__init__("*%#x" % sweep.entry, internal=True)
        self.sweep = sweep

    def stop(self):
        self.enabled = False
        self.sweep.at_entry()
        return False


class Mapping(gdb.Breakpoint):
    """Wine maps the image itself; its own memory-protection call runs while
    it does. The entry breakpoint goes in once the entry's code is there."""

    def __init__(self, sweep):
        super().__init__("NtProtectVirtualMemory", internal=True)
        self.sweep = sweep

    def stop(self):
        if self.enabled and self.sweep.mapped():
            self.enabled = False
            Entry(self.sweep)
        return False


for command in (
    "set pagination off",
    "set confirm off",
    "set breakpoint pending on",
    "set print thread-events off",
    "set print inferior-events off",
    # Wine handles its own signals (faults it turns into exceptions, thread
    # suspension); only the breakpoints are the debugger's.
    "handle all nostop noprint pass",
):
    gdb.execute(command)
Mapping(Sweep())
gdb.execute("run")
