#!/usr/bin/env python3
"""Soak runner: a long seeded random run of diskformatter-cli on image files.

Seven sparse image files of mixed sizes, sector sizes and removable flags
get random creates and formats, outside table changes made with sfdisk,
pairs of commands started at once, and commands killed at a random moment
while they write. Beside it `list --json` runs in a loop over every image.
After every step the invariants are checked, as far as possible with
programs we did not write:

  - sfdisk -V accepts every table of 512-byte sectors, and a quiet listing
    trusts every table;
  - bytes a step had no business touching are unchanged: other partitions,
    the marker sectors laid into free space, the boot code of sector 0, and
    every image the step did not name;
  - fsck.fat -n / ntfsfix -n accept every volume the listing reports as
    FAT32 or NTFS (a volume whose format was killed is left out until it is
    formatted again);
  - every command that exited 0 did what it said (the partition is there,
    with its file system and label);
  - the looping `list --json` never fails and never takes over 2 s.

It prints its seed, its steps and its counts. A violation keeps the images
from before and after the step under the work folder and prints the step
(its commands, and the seed and step number that replay the run).

usage: tools/soak.py [--cli PATH] [--seconds N | --minutes N] [--seed N]
                     [--work DIR] [--steps N]
"""

import argparse
import hashlib
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

MIB = 1 << 20
LIST_LIMIT_S = 2.0
MARKER = b"zt-soak-marker:"


def log(*args):
    print("soak:", *args, flush=True)


# ---------------------------------------------------------------------------
# Bytes of an image file


def data_extents(path, first, last):
    """The (offset, length) pieces of bytes [first, last) that hold data; the
    holes of a sparse file read as zeros and are left out."""
    out = []
    with open(path, "rb") as f:
        fd = f.fileno()
        pos = first
        while pos < last:
            try:
                start = os.lseek(fd, pos, os.SEEK_DATA)
            except OSError:
                break
            if start >= last:
                break
            try:
                end = os.lseek(fd, start, os.SEEK_HOLE)
            except OSError:
                end = last
            end = min(end, last)
            out.append((start, end - start))
            pos = end
    return out


BLOCK = 1 << 16


def region_digest(path, ranges):
    """A digest of the bytes of image path in ranges [(first, last)]. It is
    taken in blocks aligned to BLOCK and leaves out blocks of zeros, so a
    hole and written zeros hash alike and two copies of one content give
    one digest however their holes lie."""
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for first, last in ranges:
            done = first
            for off, length in data_extents(path, first, last):
                block = max(done, off - off % BLOCK)
                while block < off + length:
                    a = max(block, first)
                    b = min(block - block % BLOCK + BLOCK, last)
                    f.seek(a)
                    data = f.read(b - a)
                    if data.count(0) != len(data):
                        h.update(a.to_bytes(8, "little"))
                        h.update(data)
                    block = b
                done = block
    return h.hexdigest()


def extract(path, offset, length, dst):
    """Bytes [offset, offset + length) of path into a new sparse file dst."""
    with open(path, "rb") as src, open(dst, "wb") as out:
        out.truncate(length)
        for off, n in data_extents(path, offset, offset + length):
            src.seek(off)
            out.seek(off - offset)
            left = n
            while left > 0:
                block = src.read(min(left, 1 << 20))
                if not block:
                    break
                out.write(block)
                left -= len(block)


def copy_image(src, dst):
    subprocess.run(["cp", "--sparse=always", src, dst], check=True)


# ---------------------------------------------------------------------------
# The drives


class Image:
    def __init__(self, number, path, mib, bps, removable):
        self.number = number
        self.path = path
        self.mib = mib
        self.bps = bps
        self.removable = removable
        # Starts (in sectors) of volumes whose format was killed or failed
        # half way: their contents are anybody's until formatted again.
        self.in_doubt = set()
        # Marker sectors laid into free space: (byte offset, bytes).
        self.markers = []
        # Why the table is known to be unsound (sfdisk wrote it so, or a
        # violation left it so), empty while it is sound: a damaged table
        # is then expected to be distrusted, not trusted.
        self.damaged = ""

    def driveSpec(self):
        flags = ""
        if self.bps != 512:
            flags += ",sector=%d" % self.bps
        if self.removable:
            flags += ",removable"
        return self.path + flags

    def sfdisk_ok(self):
        # sfdisk reads an image file in 512-byte sectors only.
        return self.bps == 512


class World:
    def __init__(self, cli, work, rng):
        self.cli = cli
        self.work = work
        self.rng = rng
        self.images = []
        self.env = dict(os.environ)
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env.update({
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(work, "config"),
            "DISKFORMATTER_LETTER_ROOT": os.path.join(work, "letters"),
            "LC_ALL": "C",
        })
        self.env.pop("DISKFORMATTER_DISKS", None)
        self.env.pop("DISKFORMATTER_BOOT_INI", None)

    def argv(self, images, args):
        argv = [self.cli]
        for im in images:
            argv += ["--disk", im.driveSpec()]
        return argv + args

    def run(self, images, args, timeout=120):
        p = subprocess.run(self.argv(images, args), env=self.env, capture_output=True,
                           text=True, timeout=timeout)
        return p.returncode, p.stdout, p.stderr

    def start(self, images, args):
        return subprocess.Popen(self.argv(images, args), env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def listing(self, image):
        """The one disk row of `list --json` for image, or None."""
        rc, out, err = self.run([image], ["list", "--json"])
        if rc != 0:
            raise Violation("list of %s exited %d: %s" % (image.path, rc, err.strip()))
        disks = json.loads(out)["disks"]
        return disks[0] if disks else None


class Violation(Exception):
    pass


def make_images(world, rng):
    """Seven images: sizes, sector sizes and removable flags drawn from the
    seed, three of them with an sfdisk table to begin with."""
    kinds = [(512, False), (512, False), (512, False), (4096, False), (512, True),
             (4096, True), (512, False)]
    rng.shuffle(kinds)
    for n, (bps, removable) in enumerate(kinds):
        mib = rng.choice([96, 128, 160, 192, 256, 320])
        if removable:
            mib = rng.choice([64, 96, 128])
        path = os.path.join(world.work, "disk%d.img" % n)
        with open(path, "wb") as f:
            f.truncate(mib * MIB)
        im = Image(n, path, mib, bps, removable)
        world.images.append(im)
        if bps == 512 and not removable and n % 2 == 0:
            # A table made elsewhere: a Linux partition, and on some a swap
            # logical, each with data of its own.
            script = "label: dos\nstart=2048, size=%d, type=83\n" % (24 * MIB // 512)
            if rng.random() < 0.6:
                script += "start=%d, type=5\nstart=%d, size=%d, type=82\n" % (
                    60 * MIB // 512, 60 * MIB // 512 + 2048, 16 * MIB // 512)
            sfdisk(im, script)
            lay_marker(im, 2048 * 512 + 5 * MIB, rng)
        # Marker sectors in what is free now; a create may take them, and
        # then they belong to the new partition.
        for _ in range(3):
            lay_marker(im, rng.randrange(1, mib) * MIB - 4096, rng)
        # The boot code of sector 0, which no write of ours may change.
        with open(path, "r+b") as f:
            f.seek(0)
            f.write(MARKER + bytes(rng.randrange(256) for _ in range(64)))
    # A first listing gives the blank images their MBR (the one write a
    # listing makes), before anything runs beside it.
    rc, out, err = world.run(world.images, ["list", "--json"])
    if rc != 0:
        raise SystemExit("soak: first listing failed: " + err)


def lay_marker(im, offset, rng):
    data = MARKER + bytes(rng.randrange(256) for _ in range(512 - len(MARKER)))
    with open(im.path, "r+b") as f:
        f.seek(offset)
        f.write(data)
    im.markers.append((offset, data))


def sfdisk(im, script, extra=(), lock=False):
    argv = ["sfdisk", "-q", "--no-reread", "--no-tell-kernel"]
    if lock:
        argv.append("--lock=yes")
    argv += list(extra) + [im.path]
    return subprocess.run(argv, input=script, capture_output=True, text=True)


# ---------------------------------------------------------------------------
# The state of a disk, for the checks


def table_sectors(im, disk_row):
    """Byte ranges of the table sectors of the image, each one sector:
    sector 0, every EBR the listing shows, and every sector the raw chain
    links to (read here byte by byte, so a chain the listing distrusts
    counts too)."""
    out = {0}
    for item in disk_row["items"] if disk_row else []:
        if not item["free"] and not item["primary"]:
            out.add(item["start"] - item["hidden"])
    out |= raw_chain(im)
    return [(sec * im.bps, (sec + 1) * im.bps) for sec in sorted(out)]


def raw_chain(im):
    """The EBR sectors the MBR's extended entries link to, followed for at
    most 128 links."""
    found = set()

    def entries(sector):
        data = read_bytes(im.path, sector * im.bps, 512)
        if len(data) < 512 or data[510:512] != b"\x55\xaa":
            return []
        return [(data[446 + 16 * i + 4],
                 int.from_bytes(data[446 + 16 * i + 8:446 + 16 * i + 12], "little"))
                for i in range(4)]

    for ptype, start in entries(0):
        if ptype not in (0x05, 0x0F, 0x85) or start == 0:
            continue
        ebr = start
        for _ in range(128):
            if ebr in found or ebr * im.bps >= im.mib * MIB:
                break
            found.add(ebr)
            link = [s for t, s in entries(ebr)[1:2] if t in (0x05, 0x0F, 0x85) and s]
            if not link:
                break
            ebr = start + link[0]
    return found


def sfdisk_wrote_back(before_row, after_row):
    """Whether the table after a step holds exactly the partitions of before
    (sfdisk's stale table) although a create of ours said 0."""
    def spans(row):
        return sorted((p["start"], p["sectors"]) for p in partitions(row))
    return spans(before_row) == spans(after_row)


def partitions(disk_row):
    return [i for i in (disk_row["items"] if disk_row else []) if not i["free"]]


def complement(total, holes):
    """[0, total) without the byte ranges of holes."""
    holes = sorted(holes)
    out = []
    pos = 0
    for first, last in holes:
        if first > pos:
            out.append((pos, first))
        pos = max(pos, last)
    if pos < total:
        out.append((pos, total))
    return out


class Snapshot:
    """One image a step names: its listing and boot code before the step
    and a copy of it; after the step, its listing, the byte ranges the step
    may not touch and their digest in the copy."""

    def __init__(self, world, im):
        self.im = im
        self.row = world.listing(im)
        self.boot_code = read_bytes(im.path, 0, 440)
        self.copy = None
        self.row_after = None
        self.allowed = []
        self.keep = []
        self.digest = None


def file_stat(path):
    st = os.stat(path)
    return (st.st_size, st.st_mtime_ns)


def read_bytes(path, offset, n):
    with open(path, "rb") as f:
        f.seek(offset)
        return f.read(n)


def fs_check(world, im, item):
    """fsck.fat -n or ntfsfix -n on a copy of the volume: (ok, words)."""
    fs = item["file_system"].strip()
    dst = os.path.join(world.work, "volume.img")
    extract(im.path, item["start"] * im.bps, item["sectors"] * im.bps, dst)
    try:
        if fs == "FAT32":
            p = subprocess.run(["fsck.fat", "-n", dst], capture_output=True, text=True)
        else:
            p = subprocess.run(["ntfsfix", "-n", dst], capture_output=True, text=True)
        return p.returncode == 0, (p.stdout + p.stderr).strip()
    finally:
        os.unlink(dst)


# ---------------------------------------------------------------------------
# The looping listing


class Lister(threading.Thread):
    """Runs `list --json` over every image again and again and counts what
    it sees: runs, disk rows, rows whose table it did not trust (and what
    was being written then), rows shown busy, the slowest run."""

    def __init__(self, world):
        super().__init__(daemon=True)
        self.world = world
        self.stop = threading.Event()
        self.lock = threading.Lock()
        self.runs = 0
        self.rows = 0
        self.untrusted = {}
        self.busy = 0
        self.slowest = 0.0
        self.failures = []
        # What the main loop is running, and on which images.
        self.writing = ("nothing", frozenset())

    def run(self):
        while not self.stop.is_set():
            writing, written = self.writing
            t0 = time.monotonic()
            try:
                rc, out, err = self.world.run(self.world.images, ["list", "--json"], timeout=30)
            except subprocess.TimeoutExpired:
                rc, out, err = -1, "", "timed out"
            took = time.monotonic() - t0
            with self.lock:
                self.runs += 1
                self.slowest = max(self.slowest, took)
                if rc != 0:
                    self.failures.append("list exited %d: %s" % (rc, err.strip()[:300]))
                    continue
                if took > LIST_LIMIT_S:
                    self.failures.append("list took %.2f s" % took)
                try:
                    disks = json.loads(out)["disks"]
                except (ValueError, KeyError) as e:
                    self.failures.append("list --json does not parse: %s" % e)
                    continue
                for d in disks:
                    self.rows += 1
                    if d.get("busy"):
                        self.busy += 1
                    if not d.get("table_trusted", True):
                        im = self.world.images[d["number"] - 1]
                        if im.damaged:
                            when = "known damaged"
                        elif im.number in written:
                            when = "while %s wrote it" % writing
                        else:
                            when = "while nothing wrote it"
                        problem = (d.get("table_problems") or ["?"])[0]
                        # The words after the path and sector numbers say
                        # what kind of problem it was.
                        kind = " ".join(w for w in problem.split()
                                        if not w.isdigit() and "/" not in w)
                        key = (when, kind[:90])
                        self.untrusted[key] = self.untrusted.get(key, 0) + 1

    def take_failures(self):
        with self.lock:
            f, self.failures = self.failures, []
            return f


# ---------------------------------------------------------------------------
# The steps


LABEL_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"


def random_label(rng):
    return "".join(rng.choice(LABEL_CHARS) for _ in range(rng.randint(1, 11)))


class Step:
    """One step: a name, the images it names, and what it ran."""

    def __init__(self, kind, images):
        self.kind = kind
        self.images = images
        self.commands = []
        self.expect = []  # (image, what, item facts) an exit 0 promised
        self.may_change = {}  # image number -> byte ranges the step may write
        self.outcome = []
        self.sfdisk_wrote = False  # sfdisk ran in this step

    def describe(self):
        return "%s on %s: %s" % (self.kind, ", ".join(os.path.basename(i.path) for i in
                                                        self.images), " | ".join(self.commands))


def plan_create(world, im, row, rng):
    """The arguments of a random create in a random gap of row, with the
    byte range it may write and what an exit 0 promises; None when the disk
    has no gap."""
    gaps = [i for i in row["items"] if i["free"]] if row else []
    if not gaps:
        return None
    gap = rng.choice(gaps)
    gap_mib = gap["sectors"] * im.bps // MIB
    if gap_mib < 2:
        return None
    size = rng.randint(1, min(gap_mib, 80))
    front = rng.randint(0, max(0, min(gap_mib - size, 8))) if rng.random() < 0.3 else 0
    fs = rng.choice(["FAT32", "FAT32", "NTFS"])
    label = random_label(rng)
    ptype = rng.choice(["primary", "logical"])
    args = ["create", "%d:%d" % (1, gap["index"]), "--size-mb", str(size), "--type", ptype,
            "--fs", fs, "--label", label, "--letter", "none"]
    if front:
        args[4:4] = ["--front-mb", str(front)]
    first = gap["start"] * im.bps
    last = (gap["start"] + gap["sectors"]) * im.bps
    return args, (first, last), {"fs": fs, "label": label, "gap": gap, "size": size,
                                 "front": front, "type": ptype}


def plan_format(world, im, row, rng):
    parts = partitions(row)
    if not parts:
        return None
    return plan_format_of(im, rng.choice(parts), rng)


def plan_format_of(im, p, rng):
    fs = rng.choice(["FAT32", "NTFS"])
    label = random_label(rng)
    args = ["format", "%d:%d" % (1, p["index"]), "--fs", fs, "--label", label]
    if rng.random() < 0.3:
        args += ["--cluster", rng.choice(["512Bytes", "4K", "Default"])]
    first = p["start"] * im.bps
    return args, (first, first + p["sectors"] * im.bps), {"fs": fs, "label": label,
                                                           "start": p["start"],
                                                           "index": p["index"]}


def check_promise(world, im, what, facts, row):
    """That a command which exited 0 did what it said, on the listing row
    taken after it."""
    parts = partitions(row)
    if what == "format":
        for p in parts:
            if p["start"] == facts["start"]:
                if p["file_system"].strip() != facts["fs"]:
                    raise Violation("format said 0 but the partition at %d holds %r" %
                                    (facts["start"], p["file_system"]))
                if p["label"].strip() != facts["label"]:
                    raise Violation("format said 0 but the label at %d is %r, not %r" %
                                    (facts["start"], p["label"], facts["label"]))
                return p["start"]
        raise Violation("format said 0 but no partition starts at %d" % facts["start"])
    for gap in facts.get("gaps", [facts["gap"]]):
        start = created_in(im, parts, gap, facts)
        if start is not None:
            return start
    raise Violation("create said 0 but no %s partition labelled %s lies in the gap at %d" %
                    (facts["fs"], facts["label"], facts["gap"]["start"]))


def created_in(im, parts, gap, facts):
    """The start of the partition facts promised in gap, or None."""
    want_start = gap["start"] + facts["front"] * MIB // im.bps
    for p in parts:
        # A logical's data starts a track after its EBR; the rounding of
        # the start to the track is the program's own.
        if not (gap["start"] <= p["start"] < gap["start"] + gap["sectors"]):
            continue
        if p["start"] < want_start:
            continue
        if p["file_system"].strip() == facts["fs"] and p["label"].strip() == facts["label"]:
            return p["start"]
    return None


def sfdisk_change(world, im, row, rng):
    """A random outside change of the table with sfdisk: a partition
    deleted, one appended in free space, or a type byte changed. Returns the
    sfdisk argument vector and its input."""
    parts = partitions(row)
    numbers = [p["partition_number"] for p in parts]
    choice = rng.random()
    if (im.damaged and choice < 0.5) or choice < 0.03:
        # A new, empty table: the partitions' bytes stay where they were.
        return ["--label"], "", "label: dos\n"
    if numbers and (choice < 0.35 or len(numbers) >= 6 or im.removable):
        n = rng.choice(numbers)
        return ["--delete"], str(n), ""
    if numbers and choice < 0.6:
        n = rng.choice(numbers)
        return ["--part-type"], "%d" % n, rng.choice(["83", "82", "c", "7", "b", "8e"])
    return ["--append"], "", "size=%d, type=%s\n" % (rng.randint(2, 40) * MIB // 512,
                                                     rng.choice(["83", "82", "c", "7"]))


def run_sfdisk_change(im, change, lock=False):
    extra, number, script = change
    if extra == ["--delete"]:
        argv = ["sfdisk", "-q", "--no-reread", "--no-tell-kernel"] + \
            (["--lock=yes"] if lock else []) + ["--delete", im.path, number]
        return subprocess.run(argv, capture_output=True, text=True), " ".join(argv)
    if extra == ["--part-type"]:
        argv = ["sfdisk", "-q", "--no-reread", "--no-tell-kernel"] + \
            (["--lock=yes"] if lock else []) + ["--part-type", im.path, number, script]
        return subprocess.run(argv, capture_output=True, text=True), " ".join(argv)
    if extra == ["--label"]:
        p = sfdisk(im, script, lock=lock)
        return p, "sfdisk %s <<< %r" % (im.path, script)
    p = sfdisk(im, script, extra=["--append"], lock=lock)
    return p, "sfdisk --append %s <<< %r" % (im.path, script)


class Soak:
    def __init__(self, args):
        self.args = args
        self.seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
        self.rng = random.Random(self.seed)
        self.work = args.work or tempfile.mkdtemp(prefix="zt-soak-")
        os.makedirs(self.work, exist_ok=True)
        self.world = World(args.cli, self.work, self.rng)
        self.counts = {}
        self.violations = 0
        self.step_no = 0
        self.verified = {}  # (image, start, sectors) -> digest of a checked volume
        self.durations = {"create": [], "format": []}  # of recent runs that exited 0

    def count(self, key, n=1):
        self.counts[key] = self.counts.get(key, 0) + n

    # -- the checks --------------------------------------------------------

    def check_after(self, step, before, stats):
        """Every invariant, after step; before maps the numbers of the images
        the step named to their Snapshot, stats every image to its file
        status before the step."""
        problems = []
        for im in self.world.images:
            try:
                if im.number not in before:
                    # Not named by the step: nothing may have written it.
                    if file_stat(im.path) != stats[im.number]:
                        raise Violation("written by a step that did not name it")
                    continue
                self.check_image(step, im, before[im.number])
            except Violation as v:
                problems.append("%s: %s" % (os.path.basename(im.path), v))
        for f in self.lister.take_failures():
            problems.append("looping list: " + f)
        return problems

    def check_image(self, step, im, snap):
        row = snap.row_after
        if row is None:
            raise Violation("the listing leaves the disk out")
        # sfdisk -V on tables of 512-byte sectors (None where it cannot
        # read them). It exits 0 even when it reports overlaps, so its words
        # count.
        sound, words = None, ""
        if im.sfdisk_ok():
            p = subprocess.run(["sfdisk", "-V", im.path], capture_output=True, text=True)
            words = " ".join((p.stdout + p.stderr).split())
            sound = p.returncode == 0 and "No errors detected" in words
        trusted = row.get("table_trusted", True)
        if im.damaged and sound is not False and trusted:
            im.damaged = ""  # sound again: a new table, or a delete
        if not im.damaged:
            if sound is not False and not trusted and step.sfdisk_wrote:
                # sfdisk accepts what it wrote, the listing does not (sfdisk
                # has been seen to put a partition over another one's EBR,
                # which -V does not look at): the table counts as damaged,
                # and what the listing said is counted.
                problem = (row.get("table_problems") or ["?"])[0]
                im.damaged = "sfdisk: the listing distrusts it: " + problem
                self.count("sfdisk wrote a table the listing distrusts (-V accepts it)")
            elif sound is False and step.sfdisk_wrote:
                # sfdisk itself wrote a table it does not accept (it has
                # been seen to append a logical over another one): from now
                # on the table is to be distrusted.
                im.damaged = "sfdisk: " + words
                self.count("sfdisk wrote a table sfdisk -V rejects")
            elif sound is False:
                im.damaged = "violation"
                raise Violation("sfdisk -V: " + words)
            elif not trusted:
                im.damaged = "violation"
                raise Violation("a quiet listing does not trust the table: %s" %
                                "; ".join(row.get("table_problems", [])))
        if im.damaged.startswith("sfdisk") and sound is False and trusted:
            raise Violation("the listing trusts a table sfdisk -V rejects (%s)" % im.damaged)
        if read_bytes(im.path, 0, 440) != snap.boot_code:
            raise Violation("the boot code of sector 0 changed")
        # Bytes outside what the step may write, and outside every table
        # sector before and after, are those of before.
        allowed = snap.allowed
        if region_digest(im.path, snap.keep) != snap.digest:
            bad = self.first_changed(im, snap, snap.keep)
            raise Violation("bytes the step had no business with changed (first at byte %s)" %
                            bad)
        for offset, data in im.markers:
            inside = any(a <= offset < b for a, b in allowed)
            if not inside and read_bytes(im.path, offset, len(data)) != data:
                raise Violation("the marker at byte %d changed" % offset)
        promises = [(what, facts) for what, facts, rc in step.expect
                    if facts["image"] is im and rc == 0]
        if (step.sfdisk_wrote and step.kind == "pair" and any(w == "create" for w, f in promises)
                and sfdisk_wrote_back(snap.row, row)):
            # sfdisk 2.38 reads the table before it waits for the lock, so
            # a write of ours made while it waited is lost under its own:
            # its table is the old one with its type byte changed.
            self.count("sfdisk beside wrote its stale table over ours")
            promises = [(w, f) for w, f in promises if w != "create"]
        if not im.damaged.startswith("sfdisk"):
            for what, facts in promises:
                # Two formats of one partition may both succeed, one after
                # the other: the last one's volume is there.
                rivals = [f for w, f in promises
                          if w == what == "format" and f["start"] == facts.get("start")]
                errors = []
                for f in rivals or [facts]:
                    try:
                        im.in_doubt.discard(check_promise(self.world, im, what, f, row))
                        break
                    except Violation as v:
                        errors.append(str(v))
                else:
                    raise Violation(" and ".join(errors))
        if step.sfdisk_wrote:
            # A partition sfdisk made or moved holds whatever its sectors
            # held before: not a volume of ours, until formatted. Nor is one
            # sfdisk wrote into (an EBR of an overlapping append).
            old = {(p["start"], p["sectors"]) for p in partitions(snap.row)}
            step_targets = {f.get("start") for w, f, rc in step.expect
                            if f["image"] is im and w == "format"}
            for p in partitions(row):
                span = [(p["start"] * im.bps, (p["start"] + p["sectors"]) * im.bps)]
                if (p["start"], p["sectors"]) not in old:
                    im.in_doubt.add(p["start"])
                elif (p["start"] not in im.in_doubt and p["start"] not in step_targets and
                      region_digest(im.path, span) != region_digest(snap.copy, span)):
                    im.in_doubt.add(p["start"])
                    self.count("volumes sfdisk wrote into")
        for p in partitions(row):
            fs = p["file_system"].strip()
            if fs not in ("FAT32", "NTFS") or p["start"] in im.in_doubt:
                continue
            key = (im.number, p["start"], p["sectors"])
            digest = region_digest(im.path, [(p["start"] * im.bps,
                                              (p["start"] + p["sectors"]) * im.bps)])
            if self.verified.get(key) == digest:
                continue
            ok, words = fs_check(self.world, im, p)
            self.count("volume checks")
            if not ok:
                raise Violation("%s volume at sector %d fails its check: %s" %
                                (fs, p["start"], words[-600:]))
            self.verified[key] = digest

    def first_changed(self, im, snap, keep):
        for first, last in keep:
            if region_digest(im.path, [(first, last)]) != region_digest(snap.copy, [(first, last)]):
                return "%d..%d" % (first, last)
        return "?"

    def snapshot(self, images):
        snaps = {}
        for im in images:
            s = Snapshot(self.world, im)
            s.copy = os.path.join(self.work, "before-%d.img" % im.number)
            copy_image(im.path, s.copy)
            snaps[im.number] = s
        return snaps

    # -- running a step ----------------------------------------------------

    def one_step(self):
        rng = self.rng
        imgs = self.world.images
        r = rng.random()
        if r < 0.32:
            kind = "create"
        elif r < 0.55:
            kind = "format"
        elif r < 0.68:
            kind = "sfdisk"
        elif r < 0.86:
            kind = "pair"
        else:
            kind = "kill"
        if kind == "sfdisk":
            candidates = [i for i in imgs if i.sfdisk_ok()]
            im = rng.choice(candidates)
            images = [im]
        elif kind == "pair" and rng.random() < 0.3:
            images = rng.sample(imgs, 2)
        else:
            images = [rng.choice(imgs)]
            if kind == "create" and self.crowded(images[0]) and rng.random() < 0.6:
                # A full disk makes room: sfdisk deletes a partition, or on a
                # disk sfdisk cannot read the table is emptied.
                kind = "sfdisk" if images[0].sfdisk_ok() else "wipe"
        step = Step(kind, images)
        snaps = self.snapshot(set(images))
        stats = {im.number: file_stat(im.path) for im in imgs}
        self.lister.writing = (kind, frozenset(im.number for im in images))
        try:
            if kind in ("create", "format"):
                self.single(step, images[0], snaps[images[0].number].row, kind)
            elif kind == "sfdisk":
                self.outside(step, images[0], snaps[images[0].number].row)
            elif kind == "wipe":
                self.wipe(step, images[0])
            elif kind == "pair":
                self.pair(step, images, snaps)
            else:
                self.kill(step, images[0], snaps[images[0].number].row)
        finally:
            self.lister.writing = ("nothing", frozenset())
        self.count("steps")
        self.count("step " + kind)
        problems = []
        for n, s in snaps.items():
            im = s.im
            try:
                s.row_after = self.world.listing(im)
            except Violation as v:
                problems.append("%s: %s" % (os.path.basename(im.path), v))
                s.row_after = None
            # What the step may write: its own ranges and every table sector
            # of before and after.
            s.allowed = list(step.may_change.get(n, []))
            s.allowed += table_sectors(im, s.row) + table_sectors(im, s.row_after)
            s.keep = complement(im.mib * MIB, s.allowed)
            s.digest = region_digest(s.copy, s.keep)
        problems += self.check_after(step, snaps, stats)
        if problems:
            self.violation(step, snaps, problems)
        for s in snaps.values():
            # Markers the step was allowed to write belong to what is there
            # now.
            s.im.markers = [(o, d) for o, d in s.im.markers
                            if not any(a <= o < b for a, b in s.allowed)]
        for s in snaps.values():
            if os.path.exists(s.copy):
                os.unlink(s.copy)

    def plan(self, kind, im, row):
        if kind == "create":
            planned = plan_create(self.world, im, row, self.rng)
            return self.fit_create_size(im, planned) if planned else None
        return plan_format(self.world, im, row, self.rng)

    def fit_create_size(self, im, planned):
        """Asks the program for the sizes the create may have (a size of 0
        is refused with the range, and nothing else is done), and picks one
        in it; a file system that fits no size gives way to the other."""
        args, region, facts = planned
        for _ in range(2):
            probe = list(args)
            probe[probe.index("--size-mb") + 1] = "0"
            rc, out, err = self.world.run([im], probe)
            words = err.split()
            if "between" in words:
                at = words.index("between")
                lo, hi = int(words[at + 1]), int(words[at + 3].rstrip(".,;"))
                if words[at + 4:at + 5] == ["minus"]:
                    hi -= facts["front"]
                if hi < lo:
                    return planned
                size = self.rng.randint(lo, max(lo, min(hi, lo + 80)))
                args[args.index("--size-mb") + 1] = str(size)
                facts["size"] = size
                return args, region, facts
            if "fits" in words and "--fs" in args:
                other = "NTFS" if facts["fs"] == "FAT32" else "FAT32"
                args[args.index("--fs") + 1] = other
                facts["fs"] = other
                continue
            return planned
        return planned

    def note_result(self, step, kind, im, planned, rc, err):
        args, region, facts = planned
        facts = dict(facts)
        facts["image"] = im
        step.expect.append((kind, facts, rc))
        step.outcome.append("%s exit %d%s" % (kind, rc, (": " + err.strip()[:200]) if rc else ""))
        self.count("%s exit %d" % (kind, rc))
        if rc != 0 and err:
            first = err.strip().splitlines()[0] if err.strip() else ""
            for key, words in (("locked", "in use by another program"),
                               ("changed", "changed since"), ("damaged", "amaged"),
                               ("too small", "too small"), ("not unallocated", "not unallocated")):
                if words in err:
                    if key == "damaged":
                        # Known: a table sfdisk left unsound; else the
                        # refusal met a table that reads sound once quiet.
                        key += " (table known damaged)" if im.damaged else \
                            " (table not known damaged)"
                    self.count("%s refused: %s" % (kind, key))
                    break
            else:
                self.count("%s refused: other (%s)" % (kind, first[:60]))
        if kind == "format":
            if rc == 0:
                im.in_doubt.discard(facts["start"])
            elif rc not in (0, 2):
                # A format that failed after it began writing leaves the
                # volume's contents undefined.
                im.in_doubt.add(facts["start"])

    def single(self, step, im, row, kind):
        planned = self.plan(kind, im, row)
        if planned is None:
            step.commands.append("(nothing to %s)" % kind)
            return
        args, region, facts = planned
        step.may_change.setdefault(im.number, []).append(region)
        step.commands.append(" ".join(self.world.argv([im], args)))
        t0 = time.monotonic()
        rc, out, err = self.world.run([im], args)
        if rc == 0:
            recent = self.durations[kind]
            recent.append(time.monotonic() - t0)
            del recent[:-20]
        self.note_result(step, kind, im, planned, rc, err)

    def crowded(self, im):
        """No gap a FAT32 partition fits in, or a removable medium that
        holds its one partition."""
        row = self.world.listing(im)
        if row is None:
            return False
        if im.removable and partitions(row):
            return True
        return not any(g["free"] and g["sectors"] * im.bps >= 40 * MIB for g in row["items"])

    def wipe(self, step, im):
        """An outside change of a table sfdisk cannot read: the four slots of
        sector 0 emptied, the rest of the sector kept (as a partitioning
        tool's "new empty table" does)."""
        with open(im.path, "r+b") as f:
            f.seek(446)
            f.write(bytes(64))
        step.sfdisk_wrote = True
        step.commands.append("empty the table of %s (bytes 446..509 of sector 0)" % im.path)
        self.count("tables emptied")

    def outside(self, step, im, row):
        change = sfdisk_change(self.world, im, row, self.rng)
        step.sfdisk_wrote = True
        p, text = run_sfdisk_change(im, change)
        step.commands.append(text)
        self.count("sfdisk exit %d" % p.returncode)

    def pair(self, step, images, snaps):
        """Two commands at once: ours and ours, or ours and sfdisk (which
        takes the drive's lock, as a tool writing beside others should)."""
        rng = self.rng
        jobs = []
        with_sfdisk = len(images) == 1 and images[0].sfdisk_ok() and rng.random() < 0.35
        for k in range(2):
            im = images[k % len(images)]
            row = snaps[im.number].row
            if with_sfdisk and k == 1:
                # Only a type byte: a partition sfdisk added or took away
                # would move the item numbers our command was given.
                numbers = [p["partition_number"] for p in partitions(row)]
                if not numbers:
                    continue
                change = (["--part-type"], str(rng.choice(numbers)), rng.choice(["83", "c", "7"]))
                jobs.append(("sfdisk", im, change, None))
                step.sfdisk_wrote = True
                continue
            kind = rng.choice(["create", "format"])
            planned = self.plan(kind, im, row)
            if planned is None:
                continue
            jobs.append((kind, im, planned, None))
        self.keep_items_apart(jobs, snaps)
        for kind, im, planned, _ in jobs:
            if kind == "sfdisk":
                continue
            region = planned[1]
            step.may_change.setdefault(im.number, []).extend(
                region if isinstance(region, list) else [region])
            step.commands.append(" ".join(self.world.argv([im], planned[0])))
        results = [None] * len(jobs)

        def go(j):
            kind, im, planned, _ = jobs[j]
            if kind == "sfdisk":
                p, text = run_sfdisk_change(im, planned, lock=True)
                results[j] = (p.returncode, p.stderr, text)
            else:
                rc, out, err = self.world.run([im], planned[0])
                results[j] = (rc, err, None)

        threads = [threading.Thread(target=go, args=(j,)) for j in range(len(jobs))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for j, (kind, im, planned, _) in enumerate(jobs):
            rc, err, text = results[j]
            if kind == "sfdisk":
                step.commands.append(text)
                self.count("sfdisk beside exit %d" % rc)
                # What sfdisk did is its own; a promise of ours on the same
                # disk may have been overtaken by it (a type byte, never a
                # deleted partition), so labels and file systems still hold.
            else:
                self.note_result(step, kind, im, planned, rc, err)

    def keep_items_apart(self, jobs, snaps):
        """Item numbers are those of one listing: a create that goes first
        renumbers the items after its gap. Two commands of a pair on one
        disk are chosen so that what each names stays what it meant, or so
        that either outcome is allowed for."""
        ours = [j for j in jobs if j[0] != "sfdisk"]
        if len(ours) != 2 or ours[0][1] is not ours[1][1]:
            return
        im = ours[0][1]
        row = snaps[im.number].row
        kinds = sorted(j[0] for j in ours)
        if kinds == ["create", "format"]:
            create = next(j for j in ours if j[0] == "create")
            fmt = next(j for j in ours if j[0] == "format")
            gap_index = create[2][2]["gap"]["index"]
            if fmt[2][2]["index"] < gap_index:
                return
            # A format of an item before the gap keeps its number.
            before = [p for p in partitions(row) if p["index"] < gap_index]
            jobs.remove(fmt)
            if before:
                planned = plan_format_of(im, self.rng.choice(before), self.rng)
                jobs.append(("format", im, planned, None))
        elif kinds == ["create", "create"]:
            # The later gap's number may name another gap once the first
            # create went: each may land in any gap from the earlier one on.
            first = min(j[2][2]["gap"]["index"] for j in ours)
            gaps = [g for g in row["items"] if g["free"] and g["index"] >= first]
            for j in ours:
                j[2][2]["gaps"] = gaps
            ranges = [(g["start"] * im.bps, (g["start"] + g["sectors"]) * im.bps) for g in gaps]
            for j in list(ours):
                k = jobs.index(j)
                args, region, facts = j[2]
                jobs[k] = (j[0], j[1], (args, ranges, facts), None)

    def kill(self, step, im, row):
        kind = self.rng.choice(["create", "format"])
        planned = self.plan(kind, im, row)
        if planned is None:
            step.commands.append("(nothing to %s)" % kind)
            return
        args, region, facts = planned
        step.may_change.setdefault(im.number, []).append(region)
        # A moment in the time such a command takes, so that most kills
        # land while it writes.
        recent = sorted(self.durations[kind]) or [0.5]
        delay = self.rng.uniform(0.0, recent[len(recent) // 2])
        step.commands.append("%s, killed after %.3f s" % (" ".join(self.world.argv([im], args)),
                                                          delay))
        p = self.world.start([im], args)
        try:
            p.wait(timeout=delay)
        except subprocess.TimeoutExpired:
            p.send_signal(signal.SIGKILL)
        out, err = p.communicate()
        rc = p.returncode
        if rc == -signal.SIGKILL:
            self.count("killed " + kind)
            if kind == "format":
                im.in_doubt.add(facts["start"])
            else:
                # A killed create may have formatted its space before the
                # table named it, or named it half formatted: whatever the
                # table now lists in the gap is in doubt until formatted.
                after = self.world.listing(im)
                gap = facts["gap"]
                for p2 in partitions(after):
                    if gap["start"] <= p2["start"] < gap["start"] + gap["sectors"]:
                        im.in_doubt.add(p2["start"])
        else:
            self.count("kill came too late")
            self.note_result(step, kind, im, planned, rc, err)

    def violation(self, step, snaps, problems):
        self.violations += 1
        keep = os.path.join(self.work, "violation-%d" % self.step_no)
        os.makedirs(keep, exist_ok=True)
        for n, s in snaps.items():
            shutil.copy(s.copy, os.path.join(keep, "disk%d.before.img" % n))
            copy_image(s.im.path, os.path.join(keep, "disk%d.after.img" % n))
        log("VIOLATION at step %d (seed %d):" % (self.step_no, self.seed))
        for p in problems:
            log("  " + p)
        log("  step: " + step.describe())
        for o in step.outcome:
            log("  outcome: " + o)
        log("  images before and after the step are in " + keep)
        log("  replay: %s --cli %s --seed %d --steps %d" % (sys.argv[0], self.args.cli,
                                                           self.seed, self.step_no))
        # The run goes on from what the disks are now: every image is
        # taken as it is.
        for im in self.world.images:
            im.markers = [(o, d) for o, d in im.markers
                          if read_bytes(im.path, o, len(d)) == d]

    # -- the whole run -----------------------------------------------------

    def run(self):
        log("seed %d, work folder %s" % (self.seed, self.work))
        make_images(self.world, self.rng)
        for im in self.world.images:
            log("  %s: %d MiB, %d-byte sectors%s" % (os.path.basename(im.path), im.mib, im.bps,
                                                      ", removable" if im.removable else ""))
        self.lister = Lister(self.world)
        self.lister.start()
        deadline = time.monotonic() + self.args.seconds
        try:
            while time.monotonic() < deadline:
                if self.args.steps and self.step_no >= self.args.steps:
                    break
                self.step_no += 1
                self.one_step()
                if self.step_no % 100 == 0:
                    log("step %d, %d violations" % (self.step_no, self.violations))
        finally:
            self.lister.stop.set()
            self.lister.join()
        self.report()
        return 0 if self.violations == 0 else 1

    def report(self):
        lst = self.lister
        log("seed %d: %d steps in %.0f s, %d violations" %
            (self.seed, self.step_no, self.args.seconds, self.violations))
        for key in sorted(self.counts):
            log("  %-48s %d" % (key, self.counts[key]))
        log("  looping list: %d runs, %d disk rows, slowest %.2f s, %d rows busy" %
            (lst.runs, lst.rows, lst.slowest, lst.busy))
        total = sum(lst.untrusted.values())
        log("  looping list: %d rows with an untrusted table, by what ran then:" % total)
        for (writing, kind), n in sorted(lst.untrusted.items(), key=lambda kv: -kv[1]):
            log("    %6d  %-24s %s" % (n, writing, kind))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--cli", default=os.path.join(here, "..", "build", "cli",
                                                  "diskformatter-cli"))
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--minutes", type=float)
    ap.add_argument("--seed", type=int)
    ap.add_argument("--steps", type=int, default=0, help="stop after this many steps")
    ap.add_argument("--work", help="the folder for the images (default: a new temporary one)")
    ap.add_argument("--keep", action="store_true", help="keep the work folder after a clean run")
    args = ap.parse_args()
    if args.minutes is not None:
        args.seconds = args.minutes * 60
    args.cli = os.path.abspath(args.cli)
    if not os.access(args.cli, os.X_OK):
        raise SystemExit("soak: no program at %s (build it first)" % args.cli)
    for tool in ("sfdisk", "fsck.fat", "ntfsfix", "cp"):
        if shutil.which(tool) is None:
            raise SystemExit("soak: %s is not installed" % tool)
    soak = Soak(args)
    rc = soak.run()
    if rc == 0 and not args.keep and not args.work:
        shutil.rmtree(soak.work, ignore_errors=True)
    elif rc != 0:
        log("work folder kept: " + soak.work)
    return rc


if __name__ == "__main__":
    sys.exit(main())
