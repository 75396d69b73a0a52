#!/usr/bin/env python3
"""Splits the time of one traced configuration run (strace -f -tt -T -o FILE)
between the programs' own code, the product's tools, the administration
library (the login with the management server and the object calls on the
authorization database) and the service start.

usage: configure_split.py TRACE MANAGER_PORT

What belongs where, read from the trace of the program and its children:
- tools: each child that runs rkconf.exe, tlsbind.exe, tlsprobe.exe or
  LedraInit.exe, from the program's call that made the child to the
  program's wait that collects the child's end (the program waits for the
  tool until then);
- service: from the program's first call on the service manager (its
  folder) after the authorization objects (the registration anew), or else
  the call that made the first process on the way to the service
  (sendrald.exe, started through a launcher), to the program's last look at
  the service's state;
- administration library: the program's connections to the management
  server's port (connect to close: the login and the library's looks at the
  server before its calls) and its calls on the authorization database's
  files (from the first to the last);
- own code: the rest of the program's run, from the end of the exec that
  loads it to its exit.
The last line printed is "own R", R the own code's share of the run.
"""
import re
import sys

TOOLS = ("rkconf.exe", "tlsbind.exe", "tlsprobe.exe", "LedraInit.exe")
SERVICE = "sendrald.exe"

LINE = re.compile(r"^(\d+)\s+(\d+):(\d+):(\d+\.\d+)\s+(.*)$")
CALL = re.compile(r"^(\w+)\((.*)$")
RESUMED = re.compile(r"^<\.\.\. (\w+) resumed>(.*)$")
RESULT = re.compile(r"=\s+(-?\d+)(?:\s+\w+)?(?:\s+\([^)]*\))?\s+<([\d.]+)>\s*$")


def seconds(hours, minutes, secs):
    return int(hours) * 3600 + int(minutes) * 60 + float(secs)


def parse(path):
    """Yields (pid, start, end, name, text) per finished call, and
    (pid, time, 'exit', None, text) when a process ends."""
    pending = {}
    with open(path, encoding="utf-8", errors="replace") as trace:
        for raw in trace:
            match = LINE.match(raw.rstrip("\n"))
            if not match:
                continue
            pid = int(match.group(1))
            time = seconds(match.group(2), match.group(3), match.group(4))
            rest = match.group(5)
            if rest.startswith("+++"):
                yield pid, time, time, "exit", rest
                continue
            if rest.startswith("---"):
                continue
            resumed = RESUMED.match(rest)
            if resumed:
                start, name, text = pending.pop(pid, (time, resumed.group(1), ""))
                text += resumed.group(2)
            else:
                call = CALL.match(rest)
                if not call:
                    continue
                start, name, text = time, call.group(1), call.group(2)
                if text.endswith("<unfinished ...>"):
                    pending[pid] = (start, name, text[: -len("<unfinished ...>")])
                    continue
            result = RESULT.search(text)
            duration = float(result.group(2)) if result else 0.0
            returned = int(result.group(1)) if result else None
            yield pid, start, start + duration if result else time, name, text, returned


def union_length(intervals):
    total, last_end = 0.0, None
    for start, end in sorted(intervals):
        if last_end is None or start > last_end:
            total += end - start
            last_end = end
        elif end > last_end:
            total += end - last_end
            last_end = end
    return total


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    trace_path, port = sys.argv[1], sys.argv[2]
    main_pid = None
    first = last = None
    created = {}  # child pid -> time its creation was asked for
    parent = {}  # child pid -> the pid that made it
    reaped = {}  # child pid -> time the program collected its end
    image = {}  # pid -> program it runs
    ended = {}  # pid -> time it ended
    sockets = {}  # open connection to the manager: fd -> connect time
    admin, service_looks, service_touches = [], [], []
    authz = []
    for event in parse(trace_path):
        pid, start, end, name, text = event[:5]
        if main_pid is None:
            main_pid = pid
        if name == "exit":
            ended[pid] = end
            if pid == main_pid:
                last = end
            continue
        returned = event[5]
        if pid == main_pid and first is None:
            # The run is timed from the program's start: the exec that loads
            # it is the system's work (and slowed most by the tracer).
            first = end if name == "execve" else start
        if name in ("clone", "clone3", "fork", "vfork") and returned and returned > 0:
            created[returned] = start
            parent[returned] = pid
        elif name == "execve" and returned == 0:
            image[pid] = text.split('"')[1] if '"' in text else text
        if pid != main_pid:
            continue
        if name in ("wait4", "waitid") and returned and returned > 0:
            reaped[returned] = end
        if name == "connect" and returned is not None and f"htons({port})" in text:
            sockets[text.split(",")[0]] = start
        elif name == "close" and text.split(")")[0] in sockets:
            admin.append((sockets.pop(text.split(")")[0]), end))
        if "authz.db" in text:
            authz.append((start, end))
        if "/services/" in text:
            service_looks.append(end)
        if "/services" in text:
            service_touches.append(start)
    if authz:
        admin.append((min(s for s, _ in authz), max(e for _, e in authz)))

    tools, service = [], []
    for child, made in created.items():
        program = image.get(child, "")
        if program.endswith(TOOLS):
            tools.append((made, max(ended.get(child, last), reaped.get(child, 0.0))))
        elif program.endswith(SERVICE) and service_looks:
            # The service is registered anew, then started through a
            # launcher: its start begins with the program's first call on
            # the service manager after the authorization objects (or where
            # it made the first process on the way to the service).
            while parent.get(child) not in (None, main_pid) and parent[child] in created:
                child = parent[child]
            after_objects = max((e for _, e in authz), default=first)
            registration = [t for t in service_touches if t > after_objects]
            service.append((min(registration + [created[child]]), max(service_looks)))
    total = last - first
    connections = len(admin) - bool(authz)
    library = f"administration library ({connections} manager connections, {len(authz)} database calls)"
    parts = {
        f"tools ({len(tools)} runs)": union_length(tools),
        library: union_length(admin),
        "service start": union_length(service),
    }
    own = total - sum(parts.values())
    print(f"traced configuration: {total * 1000:.1f} ms")
    print(f"  {'own code:':72}{own * 1000:8.1f} ms  {own / total:6.1%}")
    for label, length in parts.items():
        print(f"  {label + ':':72}{length * 1000:8.1f} ms  {length / total:6.1%}")
    print(f"own {own / total:.3f}")


if __name__ == "__main__":
    main()
