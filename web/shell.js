// The page around the game: the canvas fills the window, the browser's own touch gestures stay
// off the game, sound starts with the first touch, and the site works offline once visited.
"use strict";
(function () {
  var canvas = document.getElementById("canvas");
  var status = document.getElementById("status");
  var log = [];  // the last lines of the game's log, for a look from the console
  function keep(line) { log.push(line); if (log.length > 500) log.splice(0, log.length - 500); }

  window.Module = {
    canvas: canvas,
    print: function (line) { keep(line); console.log(line); },
    printErr: function (line) { keep(line); console.warn(line); },
    // emscripten reports "Downloading data... (done/total)" while the content comes in.
    setStatus: function (text) {
      var m = /\((\d+)\/(\d+)\)/.exec(text || "");
      if (status && m && +m[2] > 0) status.textContent = "Playset is getting ready… " + Math.floor(100 * m[1] / m[2]) + "%";
    },
    // When the code and the content were in (ms since the page started), for the load figures.
    onRuntimeInitialized: function () { window.playset.runtimeReadyMs = performance.now(); },
    onFirstFrame: function (ms) {
      window.playset.firstFrameMs = ms;
      if (status) status.style.display = "none";
    },
    onAbort: function (what) {
      if (status) { status.style.display = ""; status.textContent = "The game stopped: " + what; }
    },
  };

  // What tests and curious parents can ask of the running game.
  function ask(name, argTypes, args) {
    if (!Module.calledRun) return null;
    return JSON.parse(Module.ccall(name, "string", argTypes || [], args || []));
  }
  window.playset = {
    firstFrameMs: null,
    runtimeReadyMs: null,
    log: log,
    state: function () { return ask("playset_web_state"); },
    node: function (path) { return ask("playset_web_node", ["string"], [path]); },
    audioState: function () {
      var ctx = Module.SDL2 && Module.SDL2.audioContext;
      return ctx ? ctx.state : "none";
    },
  };

  // Browsers hold sound until a gesture; some count only the end of a touch as one, so keep
  // trying on every gesture until the sound really runs.
  function resumeSound() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== "running") ctx.resume();
  }
  ["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "keydown", "click"].forEach(function (type) {
    document.addEventListener(type, resumeSound, { capture: true, passive: true });
  });

  // A tablet switched to another app keeps no music playing behind it.
  document.addEventListener("visibilitychange", function () {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (document.hidden) { if (ctx.state === "running") ctx.suspend(); }
    else if (navigator.userActivation ? navigator.userActivation.hasBeenActive : true) ctx.resume();
  });

  // No scrolling, pinch zoom, pull-to-refresh, double-tap zoom or long-press menus on the game.
  function stop(e) { if (e.cancelable) e.preventDefault(); }
  document.addEventListener("touchmove", stop, { passive: false });
  document.addEventListener("touchstart", function (e) { if (e.touches.length > 1) stop(e); }, { passive: false });
  ["contextmenu", "selectstart", "dragstart", "gesturestart", "gesturechange", "dblclick"].forEach(function (type) {
    document.addEventListener(type, stop, { passive: false });
  });
  document.addEventListener("wheel", function (e) { if (e.ctrlKey) stop(e); }, { passive: false });

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    window.addEventListener("load", function () {
      navigator.serviceWorker.register("sw.js").catch(function (err) { console.warn("playset: no offline copy: " + err); });
    });
  }
})();
