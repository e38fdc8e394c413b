#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# quillet-render --follow on a private Xvfb (bare X11, the root window's
# wallpaper, Full Screen Display on one 1920 x 1080 monitor): its memory and
# CPU while idle, what one composition and set costs (quillet-render --apply
# in the same session, as the follower runs it), and how long each kind of
# edit of the note, a picture back after a failed redraw and an added
# monitor take to reach the screen.
#
#   follow.py RENDER SETTINGS NOTE PICTURE FOLDER RUNS IDLE-SECONDS
import os, select, shutil, statistics, subprocess, sys, tempfile, time

render, settings, note, picture, folder = sys.argv[1:6]
runs, idle_seconds = int(sys.argv[6]), float(sys.argv[7])
output = os.path.join(folder, "OutTest.BMP")
files = ["--settings", settings, "--note", note, "--picture", picture, "--output", output]

scratch = tempfile.mkdtemp()
# A copy of the picture: it is taken away and put back.
picture = shutil.copy(picture, scratch)
files = ["--settings", settings, "--note", note, "--picture", picture, "--output", output]
runtime = os.path.join(scratch, "runtime")
os.mkdir(runtime, 0o700)
read_fd, write_fd = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-noreset", "-nolisten", "tcp",
                         "-screen", "0", "1920x1080x24"], pass_fds=[write_fd],
                        stderr=subprocess.DEVNULL)
os.close(write_fd)
display = ":" + os.read(read_fd, 16).decode().strip()
env = {k: v for k, v in os.environ.items()
       if k not in ("QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
                    "WAYLAND_DISPLAY", "SWAYSOCK")}
env.update(DISPLAY=display, HOME=scratch, XDG_RUNTIME_DIR=runtime,
           XDG_CONFIG_HOME=os.path.join(scratch, "config"))


def ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def rss_kb(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def next_composition(follower, timeout=300):
    """Seconds until the follower prints the output's path again."""
    start = time.monotonic()
    said = []
    while time.monotonic() - start < timeout and follower.poll() is None:
        if select.select([follower.stdout], [], [], 1)[0]:
            said.append(follower.stdout.readline().strip())
            if said[-1] == output:
                return time.monotonic() - start
    raise SystemExit(f"the follower did not compose (exit {follower.poll()}): " + " / ".join(said))


follower = None
for name in os.listdir(folder):
    if name.startswith("OutTest"):  # the first wallpaper is composed at the start
        os.remove(os.path.join(folder, name))
try:
    follower = subprocess.Popen([render, "--follow", *files], env=env, text=True,
                                stdout=subprocess.PIPE)
    next_composition(follower)
    time.sleep(2)
    before, rss = ticks(follower.pid), rss_kb(follower.pid)
    time.sleep(idle_seconds)
    idle_cpu = (ticks(follower.pid) - before) / os.sysconf("SC_CLK_TCK")

    applies = []
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run([render, "--apply", *files], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        applies.append(time.monotonic() - start)

    def in_place(i):
        with open(note, "w") as f:
            f.write(f"in place {i}")

    def appended(i):
        with open(note, "a") as f:
            f.write(f"\r\nline {i}")

    def renamed(i):
        with open(note + ".new", "w") as f:
            f.write(f"renamed {i}")
        os.rename(note + ".new", note)

    def truncated(i):
        with open(note, "w") as f:
            f.write(f"to be truncated {i}")
        next_composition(follower)
        os.truncate(note, 0)

    def recreated(i):
        os.remove(note)
        time.sleep(1)
        with open(note, "w") as f:
            f.write(f"made again {i}")

    # Each kind after a rename too: an edit in place is the one a watch on
    # the old file would miss.
    kinds = [("in place", in_place), ("appended", appended), ("renamed onto", renamed),
             ("in place after a rename", in_place), ("truncated", truncated),
             ("deleted, made again 1 s later", recreated)]
    saved = {}
    for name, edit in kinds:
        saved[name] = []
        for i in range(runs):
            if name.endswith("after a rename"):
                renamed(-i)
                next_composition(follower)
            edit(i)
            saved[name].append(next_composition(follower))

    away = picture + ".away"
    back = []
    for i in range(runs):
        os.rename(picture, away)
        with open(note, "w") as f:
            f.write(f"picture away {i}")
        time.sleep(2)  # the redraw fails: the picture is missing
        os.rename(away, picture)
        back.append(next_composition(follower))

    subprocess.run(["xrandr", "-d", display, "--setmonitor", "LEFT", "960/254x1080/286+0+0",
                    "none"], check=True)
    subprocess.run(["xrandr", "-d", display, "--setmonitor", "RIGHT", "960/254x1080/286+960+0",
                    "none"], check=True)
    monitor = next_composition(follower)

    print(f"Follower (quillet-render --follow), 1920 x 1080, Full Screen Display:")
    print(f"  idle: {rss / 1024:.1f} MB resident, {idle_cpu:.2f} s CPU in {idle_seconds:.0f} s")
    print(f"  one composition and set (quillet-render --apply), median of {runs}: "
          f"{statistics.median(applies) * 1000:.0f} ms")
    for name, times in saved.items():
        print(f"  note {name} -> wallpaper set, median of {runs}: "
              f"{statistics.median(times) * 1000:.0f} ms")
    print(f"  (each with 0.3 s of waiting for the writes to end)")
    print(f"  picture back after a failed redraw -> wallpaper set, median of {runs}: "
          f"{statistics.median(back) * 1000:.0f} ms")
    print(f"  monitor added -> both monitors' wallpapers set: {monitor * 1000:.0f} ms "
          f"(1 s of it waiting for the change to settle)")
finally:
    if follower:
        follower.kill()
    xvfb.kill()
    shutil.rmtree(scratch, ignore_errors=True)
