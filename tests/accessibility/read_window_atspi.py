#!/usr/bin/env python3
"""Reads Kalepo's main window through the desktop's accessibility bus, as a screen reader does.

    read_window_atspi.py /path/to/kalepo

The program runs on a private X server (Xvfb) inside a D-Bus session of its own, where the
accessibility bus (at-spi2-core) starts on demand; the window is then read with pyatspi, the
library screen readers are built on: the dial button beside "Tel privé" must be found as a push
button named "Composer le Tel privé" with its hint as description, and the tree's items must be
readable with their titles and levels, also after a node is opened from the keyboard.

Exit status: 0 read as expected, 1 not, 77 skipped because a program it needs is not installed
(scripts/setup installs them). Every wait is bounded, so a broken bus fails instead of hanging.
"""

import importlib.util
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
SESSION_MARK = "KALEPO_ATSPI_SESSION"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SYSTEM_PYTHON = "/usr/bin/python3"
WHOLE_RUN_SECONDS = 150
WAIT_SECONDS = 40

# A small directory: two top-level nodes, the first with children, one of them with a child.
OUTLINE = ["Famille", "\tMaman", "\t\tPortable", "\tPapa", "Travail"]
RECORD_BYTES = 758


def what_is_missing():
    missing = [tool for tool in ("dbus-run-session", "Xvfb") if shutil.which(tool) is None]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(BUS_LAUNCHER + " (at-spi2-core)")
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("pyatspi (python3-pyatspi)")
    return missing


def switch_to_system_python(program):
    """pyatspi is a package of the system's Python: a Python of another installation (pyenv, a
    virtual environment) first in PATH does not see it, so the script starts again under the
    system's own when that one differs."""
    own = os.path.realpath(sys.executable)
    if not os.access(SYSTEM_PYTHON, os.X_OK) or os.path.realpath(SYSTEM_PYTHON) == own:
        return False
    os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, os.path.abspath(__file__), program])
    return True


def run_in_private_session(program):
    """Starts this script again inside a D-Bus session of its own, on a private X server; its
    exit status is ours. The X server comes first: the session's services, the accessibility
    bus and its registry (which types the keys a reader sends), take its display from the
    session they are started in."""
    try:
        server, display = start_x_server()
    except RuntimeError as failure:
        print(f"FAIL: {failure}", flush=True)
        return 1
    try:
        return run_session(program, dict(os.environ, DISPLAY=display, **{SESSION_MARK: "1"}))
    finally:
        stop(server)


def run_session(program, env):
    # The accessibility bus and its registry are started by the session bus on first request
    # and end with it.
    child = subprocess.Popen(
        ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), program],
        env=env,
        start_new_session=True,
    )
    try:
        return child.wait(timeout=WHOLE_RUN_SECONDS)
    except subprocess.TimeoutExpired:
        print(f"FAIL: the reading did not end within {WHOLE_RUN_SECONDS} s", flush=True)
        os.killpg(child.pid, signal.SIGKILL)
        child.wait()
        return 1


def start_x_server():
    """A private X server on a free display: its process and the display's name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
        pass_fds=(write_end,),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + WAIT_SECONDS
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 1.0)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        raise RuntimeError("Xvfb gave no display")
    return server, ":" + number.decode().strip()


def write_directory(folder):
    outline = os.path.join(folder, "amis.kxt")
    with open(outline, "wb") as f:
        f.write("".join(line + "\r\n" for line in OUTLINE).encode("cp1252"))
    with open(os.path.join(folder, "amis.kxd"), "wb") as f:
        f.write(bytes(RECORD_BYTES * len(OUTLINE)))
    return outline


def start_program(program, folder, display):
    """The program copied into a folder of its own, so that its settings, lock and socket are
    the test's, started on the private display with its accessibility bridge on."""
    runtime = os.path.join(folder, "run")
    home = os.path.join(folder, "home")
    os.mkdir(runtime, 0o700)
    os.mkdir(home, 0o700)
    copy = os.path.join(folder, "kalepo")
    shutil.copy2(program, copy)
    outline = write_directory(folder)
    env = dict(
        os.environ,
        DISPLAY=display,
        QT_QPA_PLATFORM="xcb",
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
        QT_ACCESSIBILITY="1",
        XDG_RUNTIME_DIR=runtime,
        HOME=home,
        XDG_CONFIG_HOME=os.path.join(home, ".config"),
    )
    env.pop("NO_AT_BRIDGE", None)
    return subprocess.Popen([copy, outline], env=env, cwd=folder)


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Reader:
    """What a screen reader sees of the program, read afresh on each call."""

    def __init__(self, pid):
        import pyatspi  # only inside the private session: it connects to the bus on import

        self.pyatspi = pyatspi
        self.pid = pid

    def application(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:  # an application that left the bus meanwhile
                continue
        return None

    def has_state(self, node, state):
        try:
            return node.getState().contains(state)
        except Exception:
            return False

    def focused(self):
        """(role, name) of the control with the keyboard's focus, or None."""
        for role, name, _, node in self.nodes():
            if role != "frame" and self.has_state(node, self.pyatspi.STATE_FOCUSED):
                return role, name
        return None

    def tree(self):
        for role, name, _, node in self.nodes():
            if name == "Répertoire" and role in ("tree", "tree table"):
                return node
        return None

    def tree_has_focus(self):
        tree = self.tree()
        if tree is None:
            return False
        focused = self.pyatspi.STATE_FOCUSED
        if self.has_state(tree, focused):
            return True
        return any(self.has_state(tree.getChildAtIndex(i), focused) for i in range(tree.childCount))

    def listen(self, event_type):
        """Starts recording the events of a type: (name, description) of each source, as a
        function that gives those heard so far."""
        heard = []

        def record(event):
            try:
                heard.append((event.source.name, event.source.description))
            except Exception:  # its source already gone
                pass

        self.pyatspi.Registry.registerEventListener(record, event_type)
        return lambda: list(heard)

    def nodes(self, limit=3000):
        """Every object of the program: (role name, name, description, object)."""
        app = self.application()
        if app is None:
            return []
        found, stack = [], [app]
        while stack and len(found) < limit:
            node = stack.pop()
            try:
                found.append((node.getRoleName(), node.name, node.description, node))
                count = node.childCount
            except Exception:  # gone while read: a menu closing, a row scrolled away
                continue
            for i in reversed(range(min(count, limit))):
                try:
                    child = node.getChildAtIndex(i)
                except Exception:
                    continue
                if child is not None:
                    stack.append(child)
        return found


def wait_for(what, look, check_events=False):
    """Asks `look` until it answers something true or the wait runs out; with `check_events`,
    the events that arrived meanwhile are handed to their listeners first."""
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        if check_events:
            from gi.repository import GLib

            context = GLib.MainContext.default()
            while context.iteration(False):
                pass
        answer = look()
        if answer:
            return answer
        time.sleep(0.25 if not check_events else 0.05)
    raise AssertionError("not found within %d s: %s" % (WAIT_SECONDS, what))


def tree_items(reader):
    """The items of the tree named "Répertoire": {title: description}, and the tree's headings."""
    node = reader.tree()
    if node is None:
        return None
    items, headings = {}, []
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRoleName() in ("column header", "table column header"):
            headings.append(child.name)
        else:
            items[child.name] = child.description
    return items, headings


SHIFT_MASK = 1


def press(reader, keysym, shifted=False):
    """A key typed through the accessibility bus, as a screen reader types it."""
    registry, atspi = reader.pyatspi.Registry, reader.pyatspi
    if shifted:
        registry.generateKeyboardEvent(SHIFT_MASK, None, atspi.KEY_LOCKMODIFIERS)
    try:
        registry.generateKeyboardEvent(keysym, None, atspi.KEY_SYM)
    finally:
        if shifted:
            registry.generateKeyboardEvent(SHIFT_MASK, None, atspi.KEY_UNLOCKMODIFIERS)


def read_window(program):
    folder = tempfile.mkdtemp(prefix="kalepo-atspi-")
    kalepo = None
    try:
        kalepo = start_program(program, folder, os.environ["DISPLAY"])
        reader = Reader(kalepo.pid)

        def dial_button():
            for role, name, description, _ in reader.nodes():
                if name == "Composer le Tel privé":
                    return role, description
            return None

        role, description = wait_for('"Composer le Tel privé"', dial_button)
        check(role == "push button", f'"Composer le Tel privé" is a {role!r}, not a push button')
        check(description == "Composer", f'its description is {description!r}, not "Composer"')

        def items_shown(title):
            read = tree_items(reader)
            return read if read and title in read[0] else None

        items, headings = wait_for('the items of the tree "Répertoire"',
                                   lambda: items_shown("Famille"))
        check(headings == ["Titre"], f"the tree's column is read as {headings}, not ['Titre']")
        check(items == {"Famille": "niveau 1, fermé", "Travail": "niveau 1"},
              f"the tree's items read {items}")

        # From the keyboard, as its user would: the window opens with the focus in the title
        # field; Shift+Tab goes back to the tree, whose first node takes the focus, and Right
        # opens that node.
        wait_for('the focus in the title field "Item"', lambda: reader.focused() == ("text", "Item"))
        press(reader, 0xFF09, shifted=True)  # Shift+Tab
        wait_for("the focus in the tree", reader.tree_has_focus)
        told = reader.listen("object:property-change:accessible-description")
        press(reader, 0xFF53)  # Right
        # A reader learns that the focused node opened without asking again.
        wait_for('the news that "Famille" is now "niveau 1, ouvert"',
                 lambda: ("Famille", "niveau 1, ouvert") in told(),
                 check_events=True)
        opened, _ = wait_for("the children of an opened node", lambda: items_shown("Maman"))
        check(opened.get("Famille") == "niveau 1, ouvert", f"the opened node reads {opened}")
        check(opened.get("Maman") == "niveau 2, fermé", f"its child reads {opened}")
        check(opened.get("Papa") == "niveau 2", f"its leaf reads {opened}")
        print("PASS: the window reads through the accessibility bus", flush=True)
        return 0
    except AssertionError as failure:
        print(f"FAIL: {failure}", flush=True)
        return 1
    finally:
        if kalepo is not None:
            stop(kalepo)
        shutil.rmtree(folder, ignore_errors=True)


def check(condition, failure):
    if not condition:
        raise AssertionError(failure)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = sys.argv[1]
    if os.environ.get(SESSION_MARK) == "1":
        return read_window(program)
    missing = what_is_missing()
    if missing and switch_to_system_python(program):
        return 0  # not reached: this script goes on under the system's Python
    if missing:
        print("SKIP: not installed: " + ", ".join(missing), flush=True)
        return SKIPPED
    return run_in_private_session(program)


if __name__ == "__main__":
    sys.exit(main())
