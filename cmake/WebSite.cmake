# The browser site: the game as playset.js + playset.wasm, the content packed into
# playset.data, and the page, manifest, service worker and icons from web/, all in
# build-web/site (the build directory's parent's site/, or PLAYSET_WEB_SITE).
set(PLAYSET_WEB_SITE "${CMAKE_BINARY_DIR}/../site" CACHE PATH "Where the browser site is put together")

set_target_properties(playset PROPERTIES SUFFIX ".js")
target_link_options(playset PRIVATE
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--exclude-file *.sh"
  # The UI's text font, where the desktop build finds it (Debian's fonts-dejavu-core).
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/playset-pre.js"
  -lidbfs.js
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1
  # What SDL2's emscripten backend calls from its JavaScript (its audio resumes and calls back);
  # in a response file, since the names start with '$', which the build tools would expand.
  "@${CMAKE_SOURCE_DIR}/cmake/web-link.rsp"
  -sEXPORTED_RUNTIME_METHODS=[ccall,cwrap,UTF8ToString]
  -sEXPORTED_FUNCTIONS=[_main,_playset_web_state,_playset_web_node,_playset_web_save_probe,_playset_web_load_probe,_free])
set_property(TARGET playset APPEND PROPERTY LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/web/playset-pre.js")
file(GLOB_RECURSE _web_content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set_property(TARGET playset APPEND PROPERTY LINK_DEPENDS ${_web_content})

file(GLOB _web_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*")
list(REMOVE_ITEM _web_files "${CMAKE_SOURCE_DIR}/web/playset-pre.js")
add_custom_target(playset_site ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${PLAYSET_WEB_SITE} -DWEB=${CMAKE_SOURCE_DIR}/web
          -DGAME=$<TARGET_FILE_DIR:playset> -P ${CMAKE_SOURCE_DIR}/cmake/WebSiteAssemble.cmake
  DEPENDS playset ${_web_files} ${CMAKE_SOURCE_DIR}/cmake/WebSiteAssemble.cmake
  COMMENT "Putting the browser site together in ${PLAYSET_WEB_SITE}")
