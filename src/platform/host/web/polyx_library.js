// C functions of the browser back-end that are written in JavaScript (linked with --js-library).
mergeInto(LibraryManager.library, {
  // A save or the preferences were replaced in /data: write the folder to IndexedDB now (the
  // page's pre.js keeps it there; the node command has no IndexedDB).
  polyx_sync_data_folder: function () {
    if (Module.polyxSync) Module.polyxSync();
  },

  // The drawing buffer is the canvas's CSS size times this ratio. A phone's full ratio (2.6 to
  // 3.5) makes a backing store of many megapixels to fill every frame; past the cap the extra
  // sharpness is not worth it.
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Math.min(ratio, Module.polyxMaxPixelRatio || 2.0);
  },

  // The main loop ran its first frame: the page drops its loading bar.
  polyx_first_frame_drawn: function () {
    if (Module.onPolyxFirstFrame) Module.onPolyxFirstFrame();
  },
});
