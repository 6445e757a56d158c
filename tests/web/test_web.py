#!/usr/bin/python3
"""The browser build played in headless Chromium, as a child on a tablet would play it.

Serves build-web/site on 127.0.0.1, opens the factory (build index 2), and through the DevTools
protocol sends real touch events: a finger carries a cone out of its holder, another presses the
juicer's button, the mouse presses a fruit button, two fingers try to zoom. It reads the
game's state back through the page's hook, compares a screenshot with the desktop build's, checks
that a save survives a reload and that the site plays offline from its service worker.

Usage: test_web.py SITE_DIR DESKTOP_PLAYSET [--keep DIR]. Prints figures, then 'N passed, N failed'."""
import argparse
import base64
import json
import math
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser, Site  # noqa: E402
import pngdiff  # noqa: E402

WIDTH, HEIGHT = 1200, 800
passed, failed = [], []


def check(name, ok, detail=""):
    (passed if ok else failed).append(name)
    print(f"{'ok  ' if ok else 'FAIL'} {name}{': ' + detail if detail else ''}", flush=True)
    return ok


def component(node, kind):
    for c in node["components"]:
        if c["type"] == kind:
            return c
    return None


class Game:
    def __init__(self, page):
        self.p = page

    def state(self):
        return self.p.eval("playset.state()")

    def node(self, path):
        return self.p.eval(f"playset.node({json.dumps(path)})")

    def frames(self, n):
        """Waits until the game has drawn n more frames."""
        start = self.state()["frames"]
        self.p.wait_for(f"playset.state().frames >= {start + n}", timeout=30, what=f"{n} frames")

    def load(self, url):
        self.p.send("Page.navigate", url=url)
        return self.p.wait_for("window.playset && window.playset.firstFrameMs", timeout=60, what="the first frame")


def drag(page, game, points, frames_per_step=1):
    """One finger along the points: down at the first, a move a frame to each next one, up at the last."""
    page.touch("touchStart", [points[0]])
    game.frames(2)
    for pt in points[1:]:
        page.touch("touchMove", [pt])
        game.frames(frames_per_step)


def mouse_drag(page, game, points, press=True, release=True):
    """The left button down at the first point, a move a frame to each next one, up at the last
    (press=False goes on with a button held already)."""
    x, y = points[0]
    if press:
        page.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        page.send("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
        game.frames(2)
    for x, y in points[1:] if press else points:
        page.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y, button="left", buttons=1)
        game.frames(1)
    if release:
        page.send("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)
        game.frames(2)


def line(a, b, steps):
    return [(a[0] + (b[0] - a[0]) * i / steps, a[1] + (b[1] - a[1]) * i / steps) for i in range(steps + 1)]


def desktop_shot(playset, file, size):
    """The desktop build's picture of the factory after a second, headless."""
    with tempfile.TemporaryDirectory() as data:
        subprocess.run([playset, "--headless", "--scene", "2", "--seconds", "1", "--size", size, "--screenshot", file,
                        "--data-dir", data, "--settings", os.path.join(data, "settings.json")],
                       check=True, stdout=subprocess.DEVNULL, timeout=120)
    return file


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("site")
    ap.add_argument("playset", help="the desktop build's binary, for the reference screenshot")
    ap.add_argument("--keep", help="folder to keep the screenshots in")
    args = ap.parse_args()
    if not os.path.exists(os.path.join(args.site, "index.html")):
        print(f"test_web: no site at {args.site} (run `make web`)")
        return 2
    out = args.keep or tempfile.mkdtemp(prefix="playset-web-")
    os.makedirs(out, exist_ok=True)
    figures = {}

    site = Site(args.site)
    browser = Browser(WIDTH, HEIGHT)
    try:
        page = browser.page()
        game = Game(page)
        for domain in ("Runtime", "Network", "Page", "Log"):
            page.send(f"{domain}.enable")
        page.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1, mobile=False)
        page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        url = site.origin + "/index.html?scene=2"

        # --- first visit -------------------------------------------------------------------
        t0 = time.time()
        first = game.load(url)
        figures["first load: page start to first frame (ms)"] = round(first)
        figures["first load: page start to code and content ready (ms)"] = round(page.eval("playset.runtimeReadyMs"))
        figures["first load: wall clock to first frame (ms)"] = round((time.time() - t0) * 1000)
        st = game.state()
        check("the factory opens in the browser", st["scene"] == "Factory" and st["buildIndex"] == 2, json.dumps(st))
        check("the canvas fills the page, in device pixels", st["screen"] == [WIDTH, HEIGHT], f"screen {st['screen']}")
        check("sound waits for the first touch", page.eval("playset.audioState()") == "suspended",
              page.eval("playset.audioState()"))

        # Screenshot after a second of play, as the desktop one.
        game.frames(60)
        shot = os.path.join(out, "web-factory.png")
        open(shot, "wb").write(base64.b64decode(page.send("Page.captureScreenshot", format="png")["data"]))
        desk = desktop_shot(args.playset, os.path.join(out, "desktop-factory.png"), f"{WIDTH}x{HEIGHT}")
        diff, size_web, size_desk = pngdiff.difference(shot, desk)
        figures["screenshot difference from the desktop (0-255, coarse grid)"] = round(diff, 1)
        check("the page looks like the desktop game", size_web == size_desk and diff < 12,
              f"mean difference {diff:.1f} of 255, sizes {size_web} and {size_desk}")

        # --- the page follows the window: a tablet turned upright and back --------------------
        page.send("Emulation.setDeviceMetricsOverride", width=800, height=1100, deviceScaleFactor=2, mobile=True,
                  screenOrientation={"type": "portraitPrimary", "angle": 0})
        page.wait_for("playset.state().screen[0] == 1600", timeout=10, what="the canvas to follow the rotation")
        check("turned upright, the drawing follows (device pixels)", game.state()["screen"] == [1600, 2200],
              str(game.state()["screen"]))
        game.frames(10)
        upright = os.path.join(out, "web-factory-upright.png")
        open(upright, "wb").write(base64.b64decode(page.send("Page.captureScreenshot", format="png")["data"]))
        desk_upright = desktop_shot(args.playset, os.path.join(out, "desktop-factory-upright.png"), "1600x2200")
        diff, size_web, size_desk = pngdiff.difference(upright, desk_upright)
        figures["upright screenshot difference from the desktop at 1600x2200"] = round(diff, 1)
        check("upright, the page shows what the desktop shows at that size", size_web == size_desk and diff < 12,
              f"mean difference {diff:.1f} of 255, sizes {size_web} and {size_desk}")
        page.send("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT, deviceScaleFactor=1, mobile=False,
                  screenOrientation={"type": "landscapePrimary", "angle": 90})
        page.wait_for(f"playset.state().screen[0] == {WIDTH}", timeout=10, what="the canvas to follow back")
        check("turned back, the drawing follows", game.state()["screen"] == [WIDTH, HEIGHT], str(game.state()["screen"]))

        # --- the mouse presses a fruit button, as on the desktop ---------------------------------
        # (First: after a two-finger touch, headless Chromium passes no more mouse events on.)
        fruit = game.node("Fruit1")
        check("the fruit button is ready", component(fruit, "BoxCollider2D")["enabled"] is True)
        x, y = fruit["pagePoint"]
        page.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        page.send("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", clickCount=1)
        game.frames(2)
        page.send("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", clickCount=1)
        game.frames(3)
        fruit = game.node("Fruit1")
        check("a mouse click presses a station", component(fruit, "BoxCollider2D")["enabled"] is False)

        # The mouse drags the hall along, as on the desktop, until the shelf's cone shows...
        camera_x = game.node("Main Camera")["position"][0]
        mouse_drag(page, game, line((800, 150), (350, 150), 15))
        game.frames(30)
        panned_x = game.node("Main Camera")["position"][0]
        check("dragging the hall with the mouse pans it", panned_x > camera_x + 0.5,
              f"camera x {camera_x:.2f} -> {panned_x:.2f}")
        # ... and carries that cone.
        shelf_cone = game.node("Cone2")
        grab = shelf_cone["pagePoint"]
        check("the shelf's cone is in view", 0 < grab[0] < WIDTH and 0 < grab[1] < HEIGHT, str(grab))
        drop = (grab[0] - 200, grab[1] + 100)
        mouse_drag(page, game, line(grab, drop, 10), release=False)
        held = game.node("Cone2")
        check("the mouse carries a cone", math.dist(held["pagePoint"], drop) < 40 and held["parent"] != "/ConeShelf/ConeSpot1",
              f"pointer at {drop}, cone at {[round(v) for v in held['pagePoint']]}, parent {held['parent']}")
        # Back onto its shelf, and the hall back to where it was.
        mouse_drag(page, game, line(drop, grab, 10)[1:], press=False)
        game.frames(30)
        mouse_drag(page, game, line((350, 150), (800, 150), 15))
        game.frames(30)
        check("the cone is back on its shelf", game.node("Cone2")["parent"] == "/ConeShelf/ConeSpot1",
              str(game.node("Cone2")["parent"]))

        # --- the page keeps the browser's gestures off the game ------------------------------
        styles = page.eval("""(() => { const c = getComputedStyle(document.getElementById('canvas'));
            const b = getComputedStyle(document.body);
            return [c.touchAction, b.touchAction, b.overscrollBehaviorY, b.overflow]; })()""")
        check("no scrolling, panning or pull-to-refresh on the page", styles == ["none", "none", "none", "hidden"],
              str(styles))
        menu = page.eval("""(() => { const e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
            document.getElementById('canvas').dispatchEvent(e); return e.defaultPrevented; })()""")
        check("a long press opens no menu", menu is True)

        # Two fingers spreading apart: the page must not zoom or scroll.
        page.touch("touchStart", [(500, 400), (700, 400)])
        game.frames(2)
        for i in range(1, 9):
            page.touch("touchMove", [(500 - 30 * i, 400 - 10 * i), (700 + 30 * i, 400 + 10 * i)])
            game.frames(1)
        page.touch("touchEnd", [])
        game.frames(30)
        view = page.eval("[visualViewport.scale, scrollX, scrollY]")
        check("a pinch does not zoom or scroll the page", view == [1, 0, 0], str(view))


        # --- a finger carries a cone out of its holder ---------------------------------------
        cone_path = "/IceCreamMachine/ConeHolderArea/ConeHolder/Cone1"
        cone = game.node(cone_path)
        start_world = cone["position"]
        start_page = cone["pagePoint"]
        target = (start_page[0] - 260, start_page[1] - 120)
        path = line(start_page, target, 12)
        drag(page, game, path)
        carried = game.node("Cone1")
        held_page = carried["pagePoint"]
        check("the first touch picks the cone up", carried["parent"] != "/IceCreamMachine/ConeHolderArea/ConeHolder",
              f"parent {carried['parent']}")
        check("the cone follows the finger", math.dist(held_page, target) < 40,
              f"finger at {target}, cone at {[round(v) for v in held_page]}")
        check("the carried cone is drawn above everything",
              component(carried, "SpriteRenderer")["fields"]["sortingLayerName"] == "Drag_Layer")
        page.touch("touchEnd", [])
        game.frames(90)
        moved = game.node("Cone1")
        check("sound starts with the first touch", page.eval("playset.audioState()") == "running",
              page.eval("playset.audioState()"))
        figures["cone world position before, while carried, after release"] = [start_world, carried["position"],
                                                                               moved["position"]]

        # --- a finger presses the juicer's button ---------------------------------------------
        btn = game.node("/JuicerBtn")
        check("the juicer's button is ready", component(btn, "BoxCollider2D")["enabled"] is True)
        page.touch("touchStart", [tuple(btn["pagePoint"])])
        game.frames(2)
        page.touch("touchEnd", [])
        game.frames(3)
        btn = game.node("/JuicerBtn")
        check("a touch presses the juicer, which works and takes no second press",
              component(btn, "BoxCollider2D")["enabled"] is False, f"button at {btn['pagePoint']}")


        # --- frame time ----------------------------------------------------------------------
        game.frames(150)
        st = game.state()
        figures["factory frame: game step + drawing (ms, mean of 120)"] = round(st["frameWorkMs"], 2)
        figures["factory frame: interval between frames (ms, mean of 120)"] = round(st["frameIntervalMs"], 2)

        # --- saves go to IndexedDB and survive a reload --------------------------------------
        page.wait_for("navigator.serviceWorker.controller !== null || navigator.serviceWorker.ready.then(() => true)",
                      timeout=30, what="the service worker")
        writes = page.eval("Module.persist.writes")
        ok = page.eval("Module.ccall('playset_web_save_probe', 'number', ['number'], [3.25])")
        check("the game writes a save file", ok == 1)
        page.wait_for(f"Module.persist.writes > {writes} && !Module.persist.busy", timeout=10, what="the save to be stored")
        stored = page.eval("""new Promise((done) => {
            const open = indexedDB.open('/persist');
            open.onsuccess = () => {
              const keys = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
              keys.onsuccess = () => done(keys.result);
            };
            open.onerror = () => done(null);
          })""")
        check("the save is in IndexedDB, and no half-written file with it",
              stored is not None and "/persist/saves/Factory.dat" in stored
              and all(k in ("/persist", "/persist/saves", "/persist/saves/Factory.dat") for k in stored), str(stored))

        # --- second visit: offline, from the service worker's cache ---------------------------
        page.eval("navigator.serviceWorker.ready.then(() => true)")
        cached = page.eval("caches.keys().then((k) => Promise.all(k.map((n) => caches.open(n).then((c) => c.keys())"
                           ".then((r) => r.length)))).then((n) => n.reduce((a, b) => a + b, 0))")
        check("the service worker keeps the whole site", cached >= 10, f"{cached} files cached")
        site.close()  # the network is gone now
        page.drain()
        t0 = time.time()
        second = game.load(url)
        figures["second load, offline from the service worker: page start to first frame (ms)"] = round(second)
        figures["second load: page start to code and content ready (ms)"] = round(page.eval("playset.runtimeReadyMs"))
        figures["second load: wall clock to first frame (ms)"] = round((time.time() - t0) * 1000)
        check("the game opens offline from the cache", game.state()["scene"] == "Factory")
        restored = page.eval("Module.ccall('playset_web_load_probe', 'number', [], [])")
        check("the save survives the reload", restored == 3.25, str(restored))

        # --- nothing but the site's own files ------------------------------------------------
        foreign = [e["params"]["request"]["url"] for e in page.events + page.drain()
                   if e.get("method") == "Network.requestWillBeSent"
                   and not e["params"]["request"]["url"].startswith((site.origin + "/", "data:", "blob:"))]
        requested = sorted(set(p.split("?")[0] for p in site.requests))
        check("the page asks for nothing beyond its own files", not foreign, str(foreign[:5]))
        figures["files the server was asked for"] = requested
        manifest = page.send("Page.getAppManifest")
        data = json.loads(manifest.get("data") or "{}")
        check("the web app manifest reads cleanly: full screen, landscape, own icons",
              not manifest.get("errors") and data.get("display") == "fullscreen"
              and data.get("orientation") == "landscape" and len(data.get("icons", [])) >= 2,
              json.dumps(manifest.get("errors")))
        logs = page.eval("playset.log.join('\\n')")
        errors = [line for line in logs.split("\n") if "error" in line.lower() or "cannot" in line.lower()]
        check("the game logged no errors", not errors, "; ".join(errors[:3]))
    finally:
        browser.close()
        try:
            site.close()
        except Exception:
            pass

    print("figures:")
    for k, v in figures.items():
        print(f"  {k}: {v}")
    print(f"screenshots in {out}")
    print(f"{len(passed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
