// Runs inside the game's module before it starts.
// - The command line comes from the page (index.html?scene=N picks the scene).
// - Saved games live in /persist, an IndexedDB-backed folder: it is read back before the game
//   starts, and written out after every file the game puts there (the game replaces a save by
//   renaming a finished temporary file over it, and IndexedDB takes each write-out in one
//   transaction, so a reload finds the old save or the new one, never half of one).
(function () {
  var args = ["--data-dir", "/persist/saves", "--settings", "/persist/settings.json"];
  var query = new URLSearchParams(self.location ? self.location.search : "");
  var scene = query.get("scene");
  if (scene !== null && /^[0-9]{1,3}$/.test(scene)) args.push("--scene", scene);
  var w = Math.round(self.innerWidth || 1200), h = Math.round(self.innerHeight || 800);
  if (w >= 16 && h >= 16) args.push("--size", w + "x" + h);
  Module["arguments"] = args;
})();

Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  var persist = { busy: false, again: false, writes: 0, failures: 0, timer: 0 };
  Module["persist"] = persist;

  function writeOut() {
    persist.timer = 0;
    if (persist.busy) { persist.again = true; return; }
    persist.busy = true;
    FS.syncfs(false, function (err) {
      persist.busy = false;
      if (err) { persist.failures++; console.warn("playset: the saved game could not be stored: " + err); }
      else persist.writes++;
      if (persist.again) { persist.again = false; writeOut(); }
    });
  }
  // Several files changed in one frame go out together.
  function soon() { if (!persist.timer) persist.timer = setTimeout(writeOut, 0); }
  Module["persistNow"] = writeOut;

  function inPersist(path) { return typeof path === "string" && path.indexOf("/persist/") === 0; }
  var rename = FS.rename, unlink = FS.unlink, close = FS.close;
  FS.rename = function (from, to) { var r = rename.apply(FS, arguments); if (inPersist(to)) soon(); return r; };
  FS.unlink = function (path) { var r = unlink.apply(FS, arguments); if (inPersist(path)) soon(); return r; };
  FS.close = function (stream) {
    var written = stream && (stream.flags & 3) !== 0 && inPersist(stream.path);
    var r = close.apply(FS, arguments);
    if (written) soon();
    return r;
  };

  FS.mkdir("/persist");
  FS.mount(IDBFS, {}, "/persist");
  addRunDependency("persist");
  FS.syncfs(true, function (err) {
    if (err) console.warn("playset: saved games could not be read: " + err);
    try { FS.mkdir("/persist/saves"); } catch (e) { /* already there */ }
    removeRunDependency("persist");
  });
});
