"""Process trees from /proc: CPU ticks and PSS of a process and all its descendants (what smem would sum)."""
import os

TICKS = os.sysconf("SC_CLK_TCK")


def processes():
    """{pid: (parent pid, user + system ticks)} of every process now."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name may hold blanks and brackets: the fields follow the last ')'.
        fields = stat[stat.rfind(")") + 2:].split()
        table[int(entry)] = (int(fields[1]), int(fields[11]) + int(fields[12]))
    return table


def tree(table, root):
    """The pids of root and its descendants in a table from processes()."""
    children = {}
    for pid, (parent, _) in table.items():
        children.setdefault(parent, []).append(pid)
    members, todo = set(), [root]
    while todo:
        pid = todo.pop()
        if pid in members or pid not in table:
            continue
        members.add(pid)
        todo.extend(children.get(pid, ()))
    return members


def pss_kb(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def tree_pss_kb(members):
    return sum(pss_kb(pid) for pid in members)


def cpu_ticks(table, members, before=None):
    """Ticks the members spent, since `before` (an earlier table) when given; a process born since counts
    from zero."""
    before = before or {}
    return sum(table[pid][1] - (before[pid][1] if pid in before else 0) for pid in members if pid in table)
