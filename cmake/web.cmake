# The browser build (emcmake): the libraries come from the prefix that scripts/build-web-libs
# made from Debian's sources, under the same target names as the desktop's packages, so the rest
# of the build is shared. Header-only libraries are in that prefix too: /usr/include never
# reaches the compiler.
if(NOT POLYX_WEB_PREFIX OR NOT EXISTS "${POLYX_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "POLYX_WEB_PREFIX must name the web library prefix (run scripts/install-web-deps)")
endif()
set(_p "${POLYX_WEB_PREFIX}")

function(polyx_web_library name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${L_INCLUDES}"
    INTERFACE_LINK_LIBRARIES "${L_LIBS}")
endfunction()

polyx_web_library(SDL2::SDL2 INCLUDES "${_p}/include/SDL2" LIBS "${_p}/lib/libSDL2.a")
polyx_web_library(PkgConfig::SDL2MIXER INCLUDES "${_p}/include/SDL2" LIBS "${_p}/lib/libSDL2_mixer.a")
polyx_web_library(PkgConfig::BULLET INCLUDES "${_p}/include"
  LIBS "${_p}/lib/libBulletDynamics.a;${_p}/lib/libBulletCollision.a;${_p}/lib/libLinearMath.a")
polyx_web_library(PkgConfig::STB INCLUDES "${_p}/include/stb")
polyx_web_library(PkgConfig::GLESV2 INCLUDES "${_p}/include")
polyx_web_library(nlohmann_json::nlohmann_json INCLUDES "${_p}/include")
polyx_web_library(Threads::Threads)

# The game catches exceptions (bad level files, scene data); emcc drops them unless asked.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# Linked into the page's module (polyx.js/.wasm/.data); see polyx_web_page() below.
set(POLYX_WEB_DIR "${CMAKE_SOURCE_DIR}/src/platform/host/web")
set(POLYX_FONT_DIR "/usr/share/fonts/truetype/comfortaa" CACHE PATH "where the TrueType faces are taken from")
# CMake and ninja take `$` for their own: these names reach emcc through a response file.
file(WRITE "${CMAKE_BINARY_DIR}/web-library-funcs.rsp"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]\n")

set(POLYX_WEB_LINK_OPTIONS
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sEXIT_RUNTIME=0
  "@${CMAKE_BINARY_DIR}/web-library-funcs.rsp")

# The assets (without the stored solutions, which only tests read) and the two faces, preloaded
# where the web back-end looks for them.
set(POLYX_WEB_DATA_OPTIONS
  "SHELL:--js-library ${POLYX_WEB_DIR}/polyx_library.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file *solutions*"
  "SHELL:--preload-file ${POLYX_FONT_DIR}/Comfortaa-Bold.ttf@/fonts/Comfortaa-Bold.ttf"
  "SHELL:--preload-file ${POLYX_FONT_DIR}/Comfortaa-Regular.ttf@/fonts/Comfortaa-Regular.ttf")

# The preloaded assets are packed at link time, so a changed level or sound relinks the page and the
# node command; a file added or removed is seen when the glob is checked again at build time.
file(GLOB_RECURSE POLYX_WEB_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
list(FILTER POLYX_WEB_ASSET_FILES EXCLUDE REGEX "solutions")

# The glyph and icon atlases, baked by the desktop build's polyx-bake (a cross build cannot run its
# own) and preloaded at /baked, where the page looks first: building them at start was most of the
# page's load. The faces stay in the data: the atlas's key is made from their bytes, and a stale or
# damaged atlas is rebuilt from them. The sounds stay synthesised at start: baked, they would be ten
# times the rest of the page. Without POLYX_HOST_BAKE the page bakes everything at start.
set(POLYX_HOST_BAKE "" CACHE FILEPATH "the desktop build's polyx-bake, which bakes the page's atlases")
set(POLYX_BAKED_RUNTIME_DIR "/baked")
set(POLYX_WEB_BAKED)
if(POLYX_HOST_BAKE)
  set(_baked "${CMAKE_BINARY_DIR}/baked")
  set(POLYX_WEB_BAKED "${_baked}/font-atlas.bin" "${_baked}/icon-atlas.bin")
  add_custom_command(OUTPUT ${POLYX_WEB_BAKED} BYPRODUCTS "${_baked}/sounds.bin"
    COMMAND "${POLYX_HOST_BAKE}" "${_baked}" "${CMAKE_SOURCE_DIR}/assets/sounds"
    DEPENDS "${POLYX_HOST_BAKE}" "${POLYX_FONT_DIR}/Comfortaa-Bold.ttf" "${POLYX_FONT_DIR}/Comfortaa-Regular.ttf"
    COMMENT "Baking the page's glyph and icon atlases with the desktop build's polyx-bake")
  add_custom_target(web_baked DEPENDS ${POLYX_WEB_BAKED})
  foreach(_f font-atlas.bin icon-atlas.bin)
    list(APPEND POLYX_WEB_DATA_OPTIONS "SHELL:--preload-file ${_baked}/${_f}@/baked/${_f}")
  endforeach()
endif()

# The page and the node command wait for the baked atlases they preload.
function(polyx_web_baked_dependency target)
  if(POLYX_WEB_BAKED)
    add_dependencies(${target} web_baked)
  endif()
endfunction()

function(polyx_web_page target)
  target_link_options(${target} PRIVATE ${POLYX_WEB_LINK_OPTIONS} ${POLYX_WEB_DATA_OPTIONS}
    -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ccall','addRunDependency','removeRunDependency']"
    "-sEXPORTED_FUNCTIONS=['_main','_polyx_page_focus','_polyx_page_back','_polyx_page_run']"
    "SHELL:--pre-js ${POLYX_WEB_DIR}/pre.js")
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
    LINK_DEPENDS "${POLYX_WEB_DIR}/polyx_library.js;${POLYX_WEB_DIR}/pre.js;${POLYX_WEB_BAKED};${POLYX_WEB_ASSET_FILES}")
  polyx_web_baked_dependency(${target})
  # The page itself, beside the module.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy "${POLYX_WEB_DIR}/index.html" "${CMAKE_BINARY_DIR}/index.html")
endfunction()

# The same wasm game as a command for node (build-web/node/polyx-node.js), with build/polyx's
# command line: the stored solutions are replayed through it (tests/web/replay_solutions.mjs).
function(polyx_node_command target)
  target_link_options(${target} PRIVATE ${POLYX_WEB_LINK_OPTIONS} ${POLYX_WEB_DATA_OPTIONS}
    -sENVIRONMENT=node -sEXIT_RUNTIME=1 "-sEXPORTED_FUNCTIONS=['_main','_sbrk']" -lnodefs.js
    "SHELL:--pre-js ${POLYX_WEB_DIR}/node_pre.js" "SHELL:--post-js ${POLYX_WEB_DIR}/node_post.js")
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/node"
    LINK_DEPENDS "${POLYX_WEB_DIR}/polyx_library.js;${POLYX_WEB_DIR}/node_pre.js;${POLYX_WEB_DIR}/node_post.js;${POLYX_WEB_BAKED};${POLYX_WEB_ASSET_FILES}")
  polyx_web_baked_dependency(${target})
endfunction()
