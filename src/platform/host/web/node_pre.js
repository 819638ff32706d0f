// The node command only: the host's file system is reachable under /host (the assets stay the
// preloaded ones at /assets), so that a run can be given host folders, e.g. --levels /host/tmp/x.
Module.preRun = [].concat(Module.preRun || []);
Module.preRun.push(function () {
  FS.mkdir('/host');
  FS.mount(NODEFS, { root: '/' }, '/host');
});
