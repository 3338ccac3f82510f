# The game in a browser: the game's libraries, the front-end of app/web, and the page around
# it, all in build-web/site/ (scripts/web builds and serves it).
set(WEB_DIR ${CMAKE_SOURCE_DIR}/app/web)
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
file(GLOB WEB_SRC CONFIGURE_DEPENDS ${WEB_DIR}/*.cpp)
add_executable(tomeli_web ${WEB_SRC}
  # The headless game loop and the pieces of the window front-end that know no window system.
  app/game_run.cpp
  app/window/game_view.cpp app/window/pointer_feed.cpp app/window/synth.cpp
  app/window/desktop_services.cpp)
target_link_libraries(tomeli_web PRIVATE play)
set_target_properties(tomeli_web PROPERTIES OUTPUT_NAME tomeli SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})
set(WEB_GLUE ${WEB_DIR}/glue.js)
target_link_options(tomeli_web PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2 -lGL
  -sEXPORTED_FUNCTIONS=_main,_tomeli_web_start,_tomeli_web_storage_failed,_tomeli_web_notice_label,_tomeli_web_back,_tomeli_web_visible,_tomeli_web_describe
  -sEXPORTED_RUNTIME_METHODS=ccall,FS
  -sFILESYSTEM=1 -sMINIFY_HTML=0
  --js-library ${WEB_GLUE})
set_property(TARGET tomeli_web APPEND PROPERTY LINK_DEPENDS ${WEB_GLUE})
# The engine's coroutine header takes what this libc++ has, which clang calls old.
foreach(t platform game scenes play tomeli_web)
  target_compile_options(${t} PRIVATE -Wno-deprecated-experimental-coroutine)
endforeach()

# The page and its manifest, copied beside tomeli.js and tomeli.wasm; the service worker
# is written after each link, named after what it keeps.
file(GLOB SITE_FILES CONFIGURE_DEPENDS ${WEB_DIR}/site/*)
list(FILTER SITE_FILES EXCLUDE REGEX ".*/sw\\.js$")
foreach(f ${SITE_FILES})
  get_filename_component(name ${f} NAME)
  configure_file(${f} ${SITE_DIR}/${name} COPYONLY)
endforeach()
add_custom_command(TARGET tomeli_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${WEB_DIR}/site/sw.js -DSITE=${SITE_DIR} -P ${WEB_DIR}/stamp_sw.cmake
  COMMENT "Stamping the service worker")
