// The node command only: with POLYX_REPORT_HEAP set, the top of the heap (the highest address
// malloc has taken from the system: it grows, never shrinks) and the size of the wasm memory are
// printed on stderr when the program ends.
addOnExit(function () {
  if (!process.env.POLYX_REPORT_HEAP) return;
  process.stderr.write('polyx: heap top ' + (Module._sbrk(0) >>> 0) + ' bytes, wasm memory ' + HEAP8.length + ' bytes\n');
});
