// Before main(): the progress folder comes back from IndexedDB (IDBFS), unless the page found
// storage blocked. If IndexedDB cannot be read, the game plays on with the folder in memory.
Module["preRun"] = [].concat(Module["preRun"] || []);
Module["preRun"].push(function () {
  var dir = "/store";
  var options = Module["ykOptions"] = Module["ykOptions"] || {};
  FS.mkdir(dir);
  if (options["storage"] === "memory") return;
  FS.mount(IDBFS, {}, dir);
  addRunDependency("yk-store");
  FS.syncfs(true, function (err) {
    if (err) {
      options["storage"] = "memory";
      try { FS.unmount(dir); } catch (e) {}
      if (Module["ykStorageFailed"]) Module["ykStorageFailed"](String(err && err.message || err));
    }
    removeRunDependency("yk-store");
  });
});
