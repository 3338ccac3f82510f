#!/usr/bin/env python3
"""A plain breadth-first search over the game's slide rules in Python, beside the solver.

It reads the pack's levels without devices (no door, rotator, arm, changer, drop or cube),
derives what the level builder derives (resting points, the blockers round the board), plays
each swipe with the slide rules of board/movement.cpp (walls, blockers, colour paths, the
blocks queued in front) and searches breadth-first, right, left, up, down, as the solver
does. Each level is checked against its par, then the two are timed side by side: this
search over all those levels, and solver_bench's run of the real solver over the same ones.

    bench/python_bfs.py [build/solver_bench]
"""
import json
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = os.path.join(ROOT, "content", "levels")
DEVICES = ("door", "rotator", "arm", "changer", "drop", "cube")
DIRS = {"R": (1, 0), "L": (-1, 0), "U": (0, 1), "D": (0, -1)}


def read_level(path):
    """(par, cells) with cells[(x, z)] = dict(kind -> value); None for a level with devices."""
    head, legend, grid, section = {}, {}, [], "head"
    for raw in open(path, encoding="utf-8").read().split("\n"):
        line = raw.rstrip()
        if section == "grid":
            if not line:
                section = "done"
            else:
                grid.append(line)
            continue
        if section == "done":
            continue
        text = line.split(" #")[0].strip() if not line.lstrip().startswith("#") else ""
        if not text:
            continue
        if text == "grid:":
            section = "grid"
        elif text == "legend:":
            section = "legend"
        elif section == "legend" and " = " in text and not text.endswith(":"):
            sym, pieces = text.split(" = ", 1)
            legend[sym.strip()] = pieces.split()
        else:
            key, _, value = text.partition(":")
            head[key.strip()] = value.strip()
            section = "head"
    rows = len(grid)
    cells = {}
    for row, line in enumerate(grid):
        for col, ch in enumerate(line):
            x, z = col, rows - 1 - row
            pieces = []
            if ch == "-":
                continue
            if ch == "#":
                pieces = ["obstacle"]
            elif ch == ".":
                pieces = []
            elif ch.isalpha():
                pieces = [ch]
            else:
                pieces = legend.get(ch, [])
            cell = {}
            words = iter(pieces)
            for w in words:
                if w in DEVICES:
                    return None
                if w == "obstacle":
                    cell["obstacle"] = True
                elif w == "path":
                    cell["path"] = next(words)
                elif w == "floor":
                    pass
                elif w.islower():
                    cell["block"] = w
                elif w.isupper():
                    cell["target"] = w.lower()
            cells[(x, z)] = cell
    return int(head["par"]), cells


class Board:
    """What a ray can meet, by cell: 'wall', 'blocker', ('path', colour)."""

    def __init__(self, cells):
        self.fixed = {}
        closed = lambda p: p not in cells or cells[p].get("obstacle", False)
        for p, c in cells.items():
            if c.get("obstacle"):
                self.fixed[p] = "blocker"
            elif "path" in c:
                self.fixed[p] = ("path", c["path"])
            else:
                ends = lambda q: closed(q) or "path" in cells.get(q, {})
                x, z = p
                if any(ends(q) for q in ((x + 1, z), (x - 1, z), (x, z + 1), (x, z - 1))):
                    self.fixed[p] = "wall"
        # The invisible blockers round the board: every outside cell next to open floor.
        xs = [p[0] for p in cells] or [0]
        zs = [p[1] for p in cells] or [0]
        for x in range(min(xs) - 1, max(xs) + 2):
            for z in range(min(zs) - 1, max(zs) + 2):
                if (x, z) in cells:
                    continue
                near = ((x + 1, z), (x - 1, z), (x, z + 1), (x, z - 1))
                if any(q in cells and not closed(q) for q in near):
                    self.fixed[(x, z)] = "blocker"
        self.targets = sorted((p, c["target"]) for p, c in cells.items() if "target" in c)
        self.start = tuple(sorted((c["block"], p) for p, c in cells.items() if "block" in c))

    def slide(self, colour, at, d, blocks):
        """Where one block's slide ends, against the board as it stands (blocks: cell -> colour)."""
        dx, dz = d
        walls, blockers, paths, ahead = [], [], [], []
        for k in range(1, 21):  # a 20-unit ray
            p = (at[0] + dx * k, at[1] + dz * k)
            f = self.fixed.get(p)
            if f == "wall":
                walls.append(k)
            elif f == "blocker":
                blockers.append(k)
            elif f is not None:
                paths.append((k, f[1]))
            if p in blocks:
                ahead.append((k, blocks[p]))
        if not walls:
            return at
        wall = walls[-1]
        blocker = blockers[0] if blockers else None
        path = paths[0] if paths else None

        def before_blocker(w):
            for x in walls:
                if x < blocker:
                    w = x
            return w

        def crossing(front, c):  # of the queue in front of a path, the run of its colour at its end
            run = 0
            for _, bc in reversed(front):
                if bc != c:
                    break
                run += 1
            return run

        if path and path[0] < wall and (blocker is None or blocker > path[0]):
            p1 = paths[1] if len(paths) >= 2 else None
            passes = path[1] == colour
            if len(paths) == 2 and passes and blocker is not None and blocker < p1[0]:
                wall = before_blocker(wall)
                end = wall - sum(1 for k, _ in ahead if k <= wall)
            elif passes and len(paths) == 1:
                if blocker is not None:
                    wall = before_blocker(wall)
                front = [b for b in ahead if b[0] < path[0]]
                run = crossing(front, colour)
                if not ahead:
                    end = wall
                elif front and run < len(front):
                    end = path[0] - 1 - (len(front) - run)
                else:
                    end = wall - sum(1 for k, _ in ahead if k <= wall)
            else:
                if passes and p1 and (not ahead or ahead[0][0] > path[0]):
                    path = p1
                front = [b for b in ahead if b[0] < path[0]]
                end = path[0] - 1 - (len(front) - crossing(front, path[1]))
        else:
            if blocker is not None:
                if walls[0] > blocker:
                    return at
                if wall > blocker and len(walls) == 1:
                    return at
                wall = before_blocker(wall)
            end = wall - sum(1 for k, _ in ahead if k <= wall)
        return (at[0] + dx * end, at[1] + dz * end)

    def swipe(self, state, d):
        blocks = {p: c for c, p in state}
        return tuple(sorted((c, self.slide(c, p, d, blocks)) for c, p in state))

    def won(self, state):
        on = {p: c for c, p in state}
        return all(on.get(p) == c for p, c in self.targets)


def solve(board):
    """The fewest swipes, breadth-first; with the states seen and the swipes played."""
    if board.won(board.start):
        return "", 1, 0
    seen = {board.start}
    frontier = [(board.start, "")]
    swipes = 0
    while frontier:
        nxt = []
        for state, path in frontier:
            for name, d in DIRS.items():
                child = board.swipe(state, d)
                swipes += 1
                if board.won(child):
                    return path + name, len(seen), swipes
                if child not in seen:
                    seen.add(child)
                    nxt.append((child, path + name))
        frontier = nxt
    return None, len(seen), swipes


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "solver_bench")
    order = [l.strip() for l in open(os.path.join(LEVELS, "order.txt")) if l.strip() and not l.startswith("#")]
    plain = []
    for name in order:
        level = read_level(os.path.join(LEVELS, name))
        if level:
            plain.append((name, level[0], Board(level[1])))
    ok = True
    for name, par, board in plain:
        sol, _, _ = solve(board)
        if sol is None or len(sol) != par:
            print(f"{name}: Python BFS finds {sol!r}, par {par}")
            ok = False
    # Timed: every plain level solved, repeated until a second has passed.
    rounds, swipes, t0 = 0, 0, time.perf_counter()
    while True:
        for _, _, board in plain:
            swipes += solve(board)[2]
        rounds += 1
        if time.perf_counter() - t0 > 1.0:
            break
    py_seconds = (time.perf_counter() - t0) / rounds
    py_rate = swipes / rounds / py_seconds
    out = subprocess.run([bench, "--benchmark_filter=WithoutDevices", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True).stdout
    run = json.loads(out)["benchmarks"][0]
    ours_seconds = run["real_time"] / 1e3 if run["time_unit"] == "ms" else run["real_time"] / 1e9
    print(f"{len(plain)} levels without devices, every par matched: {'yes' if ok else 'NO'}")
    print(f"Python BFS:  {py_seconds * 1e3:8.2f} ms for all of them, {py_rate:10.0f} swipes/s")
    print(f"the solver:  {ours_seconds * 1e3:8.2f} ms for all of them, {run['swipes_per_s']:10.0f} swipes/s")
    print(f"the solver is {py_seconds / ours_seconds:.1f}x the Python BFS's speed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
