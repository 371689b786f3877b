"""The X display as the random-input run needs it, through python-xlib: the managed windows of
a process, _NET_WM_PING to tell a busy program from a hung one, WM_DELETE_WINDOW as the close
box sends it, and the selections' owners."""

import select
import time

from Xlib import X, Xatom, display, error
from Xlib.protocol import event, request


class Display:
    def __init__(self):
        self.d = display.Display()
        # Windows go away between a look-up and a request; such errors are expected.
        self.d.set_error_handler(lambda *args: None)
        self.root = self.d.screen().root
        # Qt sends the reply to a ping to the root window for the structure-notify and
        # substructure-redirect masks; openbox holds the redirect, anyone may take the notify.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.d.sync()
        names = ("WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING", "_NET_WM_PID",
                 "_NET_WM_NAME", "UTF8_STRING", "_NET_CLIENT_LIST", "WM_STATE", "CLIPBOARD",
                 "WM_TRANSIENT_FOR", "_NET_ACTIVE_WINDOW")
        self.atom = {name: self.d.intern_atom(name) for name in names}
        self._serial = int(time.time()) & 0x3FFFFFFF

    # Windows -------------------------------------------------------------------------------

    def clients(self):
        """Every managed top-level window, in the window manager's order of mapping."""
        prop = self.root.get_full_property(self.atom["_NET_CLIENT_LIST"], Xatom.WINDOW)
        return list(prop.value) if prop else []

    def active(self):
        prop = self.root.get_full_property(self.atom["_NET_ACTIVE_WINDOW"], Xatom.WINDOW)
        return int(prop.value[0]) if prop and len(prop.value) else None

    def pid(self, wid):
        try:
            prop = self.d.create_resource_object("window", wid).get_full_property(
                self.atom["_NET_WM_PID"], Xatom.CARDINAL)
        except error.XError:
            return None
        return int(prop.value[0]) if prop and len(prop.value) else None

    def title(self, wid):
        w = self.d.create_resource_object("window", wid)
        try:
            prop = w.get_full_property(self.atom["_NET_WM_NAME"], self.atom["UTF8_STRING"])
            if prop:
                value = prop.value
                return value.decode("utf-8", "replace") if isinstance(value, bytes) else value
            name = w.get_wm_name()
            return name if isinstance(name, str) else (name or b"").decode("latin-1")
        except error.XError:
            return None

    def viewable(self, wid):
        try:
            attrs = self.d.create_resource_object("window", wid).get_attributes()
        except error.XError:
            return False
        return attrs.map_state == X.IsViewable

    def windows_of(self, pids):
        """(wid, pid, title) of the managed windows whose _NET_WM_PID is one of pids."""
        out = []
        for wid in self.clients():
            pid = self.pid(wid)
            if pid in pids:
                out.append((wid, pid, self.title(wid)))
        return out

    def geometry(self, wid):
        """Left, top, width, height of a window's client area on the screen."""
        w = self.d.create_resource_object("window", wid)
        g = w.get_geometry()
        pos = w.translate_coords(self.root, 0, 0)
        return -pos.x, -pos.y, g.width, g.height

    # Messages ------------------------------------------------------------------------------

    def _send_protocol(self, wid, protocol, serial=X.CurrentTime):
        w = self.d.create_resource_object("window", wid)
        ev = event.ClientMessage(window=w, client_type=self.atom["WM_PROTOCOLS"],
                                 data=(32, [self.atom[protocol], serial, wid, 0, 0]))
        w.send_event(ev, event_mask=X.NoEventMask)
        self.d.flush()

    def close(self, wid):
        """What the close box does: asks the window to close."""
        try:
            self._send_protocol(wid, "WM_DELETE_WINDOW")
        except error.XError:
            pass

    def ping(self, wid, timeout):
        """True when the window's program answers _NET_WM_PING within timeout seconds; None
        when the window went away meanwhile."""
        self._serial = (self._serial + 1) & 0x7FFFFFFF
        serial = self._serial
        try:
            self._send_protocol(wid, "_NET_WM_PING", serial)
        except error.XError:
            return None
        deadline = time.monotonic() + timeout
        while True:
            while self.d.pending_events():
                ev = self.d.next_event()
                if (ev.type == X.ClientMessage and ev.client_type == self.atom["WM_PROTOCOLS"]
                        and ev.data[1][0] == self.atom["_NET_WM_PING"]
                        and ev.data[1][1] == serial):
                    return True
            left = deadline - time.monotonic()
            if wid not in self.clients():
                return None
            if left <= 0:
                return False
            select.select([self.d.fileno()], [], [], min(left, 0.25))

    # Keyboard ----------------------------------------------------------------------------

    def bind_characters(self, text):
        """Gives every character of text beyond ASCII a key of its own, so that xdotool types
        it without remapping a key at the moment of the press. Spare keys (none or only
        multimedia symbols) are changed in runs of neighbouring key codes: each change makes
        the window manager and every client read the mapping again."""
        wanted = sorted({c for c in text if not (" " <= c <= "~")})
        first = self.d.display.info.min_keycode
        count = self.d.display.info.max_keycode - first + 1
        mapping = self.d.get_keyboard_mapping(first, count)
        spare = [first + i for i, syms in enumerate(mapping) if i > 0 and all(
            s == 0 or 0x1008FF00 <= s <= 0x1008FFFF for s in syms)]
        if len(spare) < len(wanted):
            raise RuntimeError(f"{len(wanted)} characters, only {len(spare)} spare keys")
        pairs = list(zip(spare, wanted))
        width = len(mapping[0])
        run = []
        for keycode, char in pairs + [(None, None)]:
            if run and (keycode is None or keycode != run[-1][0] + 1):
                syms = []
                for _, c in run:
                    sym = ord(c) if ord(c) < 0x100 else 0x01000000 | ord(c)
                    syms.append([sym, sym] + [0] * (width - 2))
                self.d.change_keyboard_mapping(run[0][0], syms)
                run = []
            if keycode is not None:
                run.append((keycode, char))
        self.d.sync()

    # Selections ----------------------------------------------------------------------------

    def clear_selection(self, name):
        """Leaves the selection (CLIPBOARD or PRIMARY) without an owner, as after the program
        that copied has quit."""
        atom = self.atom["CLIPBOARD"] if name == "clipboard" else Xatom.PRIMARY
        request.SetSelectionOwner(display=self.d.display, window=X.NONE, selection=atom,
                                  time=X.CurrentTime)
        self.d.sync()

    def selection_owner(self, name):
        atom = self.atom["CLIPBOARD"] if name == "clipboard" else Xatom.PRIMARY
        owner = self.d.get_selection_owner(atom)
        return 0 if owner in (X.NONE, 0) else owner.id
