// Runs inside the module before main: the data folder /data lives in IndexedDB. It is read back
// before main starts (saves are loaded at start-up), and written back after each atomic save,
// coalescing saves that come while a write is under way.
Module.preRun = [].concat(Module.preRun || []);
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('polyx-data');
  FS.syncfs(true, function (err) {
    if (err) Module.printErr('polyx: the saved data could not be read: ' + err);
    removeRunDependency('polyx-data');
  });
});

(function () {
  var writing = false;   // a write to IndexedDB is under way
  var again = false;     // something changed while it was
  var waiting = [];      // resolvers of polyxSynced()
  Module.polyxSyncCount = 0;  // writes finished, for tests
  Module.polyxSync = function () {
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function (err) {
      writing = false;
      Module.polyxSyncCount++;
      if (err) Module.printErr('polyx: the data could not be saved: ' + err);
      if (again) {
        again = false;
        Module.polyxSync();
        return;
      }
      var done = waiting;
      waiting = [];
      done.forEach(function (resolve) { resolve(); });
    });
  };
  // Resolves once every change made so far is in IndexedDB.
  Module.polyxSynced = function () {
    return new Promise(function (resolve) {
      if (!writing) resolve();
      else waiting.push(resolve);
    });
  };
})();
