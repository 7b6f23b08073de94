#!/usr/bin/env python3
"""Acts on the game's window from outside, as a window manager and a user would: waits for a
top-level window of a given size, optionally resizes it, then clicks the middle of it with the
X test extension. Uses only the system's libX11 and libXtst through ctypes.

  XClient.py --find 360x640 [--resize 1000x700] [--wait-size 1000x700] --click-centre
             [--clicks N] [--gap S]
  XClient.py --find 360x640 [--expect-class ID] [--expect-icon 128x128]
             --focus-cycle READY FOCUSED --away 2.0 [--f11-when FILE]

--focus-cycle gives the window the keyboard focus once the file READY exists, and once the file
FOCUSED exists takes the focus away (to no window at all, as when the user switches to another
application) for --away seconds before giving it back. --f11-when FILE then presses F11 in
the window once FILE exists.

Exit status: 0 done, 1 failed, 77 when libX11 or libXtst is missing (the check is skipped).
"""
import argparse
import ctypes
import os
import sys
import time

c_ulong = ctypes.c_ulong
c_int = ctypes.c_int
c_uint = ctypes.c_uint
c_void_p = ctypes.c_void_p


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", c_int), ("y", c_int), ("width", c_int), ("height", c_int),
                ("border_width", c_int), ("depth", c_int), ("visual", c_void_p), ("root", c_ulong),
                ("c_class", c_int), ("bit_gravity", c_int), ("win_gravity", c_int),
                ("backing_store", c_int), ("backing_planes", c_ulong), ("backing_pixel", c_ulong),
                ("save_under", c_int), ("colormap", c_ulong), ("map_installed", c_int),
                ("map_state", c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", c_int), ("screen", c_void_p)]


IS_VIEWABLE = 2


def load():
    try:
        x11 = ctypes.CDLL("libX11.so.6")
        xtst = ctypes.CDLL("libXtst.so.6")
    except OSError:
        return None, None
    x11.XOpenDisplay.restype = c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = c_ulong
    x11.XDefaultRootWindow.argtypes = [c_void_p]
    x11.XQueryTree.argtypes = [c_void_p, c_ulong, ctypes.POINTER(c_ulong), ctypes.POINTER(c_ulong),
                               ctypes.POINTER(ctypes.POINTER(c_ulong)), ctypes.POINTER(c_uint)]
    x11.XGetGeometry.argtypes = [c_void_p, c_ulong, ctypes.POINTER(c_ulong), ctypes.POINTER(c_int),
                                 ctypes.POINTER(c_int), ctypes.POINTER(c_uint), ctypes.POINTER(c_uint),
                                 ctypes.POINTER(c_uint), ctypes.POINTER(c_uint)]
    x11.XTranslateCoordinates.argtypes = [c_void_p, c_ulong, c_ulong, c_int, c_int,
                                          ctypes.POINTER(c_int), ctypes.POINTER(c_int),
                                          ctypes.POINTER(c_ulong)]
    x11.XResizeWindow.argtypes = [c_void_p, c_ulong, c_uint, c_uint]
    x11.XGetWindowAttributes.argtypes = [c_void_p, c_ulong, ctypes.POINTER(XWindowAttributes)]
    x11.XFree.argtypes = [c_void_p]
    x11.XFlush.argtypes = [c_void_p]
    x11.XSync.argtypes = [c_void_p, c_int]
    x11.XSetInputFocus.argtypes = [c_void_p, c_ulong, c_int, c_ulong]
    xtst.XTestFakeMotionEvent.argtypes = [c_void_p, c_int, c_int, c_int, c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
    x11.XKeysymToKeycode.argtypes = [c_void_p, c_ulong]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    return x11, xtst


# Xlib's default handler ends the process on any protocol error. A window may vanish between
# the listing of a tree and the question about it (the game starts up and its toolkit makes
# and drops windows meanwhile): that window is simply not the one searched for.
X_ERROR_HANDLER = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p)


@X_ERROR_HANDLER
def ignore_x_error(_dpy, _event):
    return 0


def geometry(x11, dpy, window):
    root, x, y = c_ulong(), c_int(), c_int()
    w, h, border, depth = c_uint(), c_uint(), c_uint(), c_uint()
    if not x11.XGetGeometry(dpy, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                            ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth)):
        return None
    return w.value, h.value


def children(x11, dpy, window):
    root, parent = c_ulong(), c_ulong()
    kids = ctypes.POINTER(c_ulong)()
    n = c_uint()
    if not x11.XQueryTree(dpy, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                          ctypes.byref(n)):
        return []
    out = [kids[i] for i in range(n.value)]
    if kids:
        x11.XFree(kids)
    return out


def viewable(x11, dpy, window):
    attrs = XWindowAttributes()
    if not x11.XGetWindowAttributes(dpy, window, ctypes.byref(attrs)):
        return False
    return attrs.map_state == IS_VIEWABLE


def find(x11, dpy, root, size, timeout):
    """The first window on screen of exactly that size, searched breadth first."""
    until = time.monotonic() + timeout
    while time.monotonic() < until:
        queue = children(x11, dpy, root)
        while queue:
            w = queue.pop(0)
            if geometry(x11, dpy, w) == size and viewable(x11, dpy, w):
                return w
            queue.extend(children(x11, dpy, w))
        time.sleep(0.05)
    return None


def wait_size(x11, dpy, window, size, timeout):
    until = time.monotonic() + timeout
    while time.monotonic() < until:
        if geometry(x11, dpy, window) == size:
            return True
        time.sleep(0.05)
    return False


class XClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_char_p), ("res_class", ctypes.c_char_p)]


def window_class(x11, dpy, window):
    x11.XGetClassHint.argtypes = [c_void_p, c_ulong, ctypes.POINTER(XClassHint)]
    hint = XClassHint()
    if not x11.XGetClassHint(dpy, window, ctypes.byref(hint)):
        return None
    return (hint.res_class or b"").decode()


def icon_size(x11, dpy, window):
    """The first picture of the window's _NET_WM_ICON (width, height), or None."""
    x11.XInternAtom.argtypes = [c_void_p, ctypes.c_char_p, c_int]
    x11.XInternAtom.restype = c_ulong
    x11.XGetWindowProperty.argtypes = [c_void_p, c_ulong, c_ulong, ctypes.c_long, ctypes.c_long,
                                       c_int, c_ulong, ctypes.POINTER(c_ulong), ctypes.POINTER(c_int),
                                       ctypes.POINTER(c_ulong), ctypes.POINTER(c_ulong),
                                       ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong))]
    atom = x11.XInternAtom(dpy, b"_NET_WM_ICON", 0)
    cardinal = 6  # XA_CARDINAL
    kind, fmt, n, after = c_ulong(), c_int(), c_ulong(), c_ulong()
    data = ctypes.POINTER(ctypes.c_ulong)()
    if x11.XGetWindowProperty(dpy, window, atom, 0, 2, 0, cardinal, ctypes.byref(kind),
                              ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(after),
                              ctypes.byref(data)) != 0 or n.value < 2:
        return None
    size = (data[0], data[1])
    x11.XFree(data)
    return size


REVERT_TO_PARENT = 2
REVERT_TO_NONE = 0
NO_WINDOW = 0
CURRENT_TIME = 0


def wait_file(path, timeout):
    until = time.monotonic() + timeout
    while time.monotonic() < until:
        if os.path.exists(path):
            return True
        time.sleep(0.02)
    return False


XK_F11 = 0xFFC8


def press_f11(x11, xtst, dpy):
    code = x11.XKeysymToKeycode(dpy, XK_F11)
    xtst.XTestFakeKeyEvent(dpy, code, 1, 0)
    x11.XSync(dpy, 0)
    time.sleep(0.05)
    xtst.XTestFakeKeyEvent(dpy, code, 0, 0)
    x11.XSync(dpy, 0)


def focus_cycle(x11, dpy, window, ready, focused, away, timeout):
    if not wait_file(ready, timeout):
        print("XClient: %s never appeared" % ready, file=sys.stderr)
        return 1
    x11.XSetInputFocus(dpy, window, REVERT_TO_PARENT, CURRENT_TIME)
    x11.XSync(dpy, 0)
    if not wait_file(focused, timeout):
        print("XClient: %s never appeared" % focused, file=sys.stderr)
        return 1
    x11.XSetInputFocus(dpy, NO_WINDOW, REVERT_TO_NONE, CURRENT_TIME)
    x11.XSync(dpy, 0)
    time.sleep(away)
    x11.XSetInputFocus(dpy, window, REVERT_TO_PARENT, CURRENT_TIME)
    x11.XSync(dpy, 0)
    return 0


def parse_size(text):
    w, h = text.lower().split("x")
    return int(w), int(h)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--find", required=True, type=parse_size)
    p.add_argument("--resize", type=parse_size)
    p.add_argument("--wait-size", type=parse_size)
    p.add_argument("--click-centre", action="store_true")
    p.add_argument("--expect-class", help="fail unless the window's WM_CLASS class is this")
    p.add_argument("--expect-icon", type=parse_size, help="fail unless the window's icon is this big")
    p.add_argument("--focus-cycle", nargs=2, metavar=("READY", "FOCUSED"))
    p.add_argument("--away", type=float, default=2.0)
    p.add_argument("--f11-when", metavar="FILE",
                   help="after the focus cycle, press F11 in the window once FILE exists")
    p.add_argument("--clicks", type=int, default=1, help="how many clicks in the middle")
    p.add_argument("--gap", type=float, default=0.5, help="seconds between the clicks")
    p.add_argument("--timeout", type=float, default=20.0)
    p.add_argument("--settle", type=float, default=1.0,
                   help="seconds to wait once the window is on screen (the game starts up)")
    a = p.parse_args()

    x11, xtst = load()
    if not x11:
        print("XClient: libX11 or libXtst missing", file=sys.stderr)
        return 77
    dpy = x11.XOpenDisplay(None)
    if not dpy:
        print("XClient: no X display", file=sys.stderr)
        return 1
    x11.XSetErrorHandler.argtypes = [X_ERROR_HANDLER]
    x11.XSetErrorHandler.restype = c_void_p
    x11.XSetErrorHandler(ignore_x_error)
    root = x11.XDefaultRootWindow(dpy)
    window = find(x11, dpy, root, a.find, a.timeout)
    if not window:
        print("XClient: no window of %dx%d" % a.find, file=sys.stderr)
        return 1
    time.sleep(a.settle)
    if a.expect_class and window_class(x11, dpy, window) != a.expect_class:
        print("XClient: window class %r, expected %r" % (window_class(x11, dpy, window), a.expect_class),
              file=sys.stderr)
        return 1
    if a.expect_icon and icon_size(x11, dpy, window) != a.expect_icon:
        print("XClient: window icon %r, expected %r" % (icon_size(x11, dpy, window), a.expect_icon),
              file=sys.stderr)
        return 1
    if a.focus_cycle:
        rc = focus_cycle(x11, dpy, window, a.focus_cycle[0], a.focus_cycle[1], a.away, a.timeout)
        if rc == 0 and a.f11_when:
            if not wait_file(a.f11_when, a.timeout):
                print("XClient: %s never appeared" % a.f11_when, file=sys.stderr)
                return 1
            press_f11(x11, xtst, dpy)
        return rc
    if a.resize:
        x11.XResizeWindow(dpy, window, a.resize[0], a.resize[1])
        x11.XSync(dpy, 0)
    target = a.wait_size or a.resize
    if target and not wait_size(x11, dpy, window, target, a.timeout):
        print("XClient: the window never became %dx%d" % target, file=sys.stderr)
        return 1
    time.sleep(0.5)  # let the game take the size change before the click
    if a.click_centre:
        w, h = geometry(x11, dpy, window)
        rx, ry, child = c_int(), c_int(), c_ulong()
        x11.XTranslateCoordinates(dpy, window, root, w // 2, h // 2, ctypes.byref(rx), ctypes.byref(ry),
                                  ctypes.byref(child))
        xtst.XTestFakeMotionEvent(dpy, -1, rx.value, ry.value, 0)
        x11.XSync(dpy, 0)
        for i in range(a.clicks):
            if i:
                time.sleep(a.gap)
            time.sleep(0.1)
            xtst.XTestFakeButtonEvent(dpy, 1, 1, 0)
            x11.XSync(dpy, 0)
            time.sleep(0.1)
            xtst.XTestFakeButtonEvent(dpy, 1, 0, 0)
            x11.XSync(dpy, 0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
