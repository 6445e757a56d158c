# The browser build's libraries: built by scripts/web-build from Debian's source packages into
# one prefix, and given here the target names the desktop build gets from find_package.
set(PLAYSET_WEB_PREFIX "" CACHE PATH "Prefix holding the libraries built by scripts/web-build")
if(NOT PLAYSET_WEB_PREFIX OR NOT EXISTS "${PLAYSET_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "The browser build needs the libraries of scripts/web-build: run `make web` "
                      "(PLAYSET_WEB_PREFIX is '${PLAYSET_WEB_PREFIX}')")
endif()
set(_web_inc "${PLAYSET_WEB_PREFIX}/include")
set(_web_lib "${PLAYSET_WEB_PREFIX}/lib")

foreach(_t glm::glm nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${_t} INTERFACE IMPORTED)
  set_target_properties(${_t} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_web_inc}")
endforeach()

add_library(box2d::box2d STATIC IMPORTED)
set_target_properties(box2d::box2d PROPERTIES IMPORTED_LOCATION "${_web_lib}/libbox2d.a"
  INTERFACE_INCLUDE_DIRECTORIES "${_web_inc}")

# The same name the desktop build's pkg-config module gives SDL2 and its three libraries.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_web_inc}/SDL2;${_web_inc}"
  INTERFACE_LINK_LIBRARIES "${_web_lib}/libSDL2_ttf.a;${_web_lib}/libfreetype.a;${_web_lib}/libSDL2_mixer.a;${_web_lib}/libvorbisfile.a;${_web_lib}/libvorbis.a;${_web_lib}/libogg.a;${_web_lib}/libSDL2_image.a;${_web_lib}/libSDL2.a")

# C++20 coroutines under their standard names (see cmake/web-compat/coroutine); C++ exceptions
# are caught as on the desktop (content errors are reported through them).
add_compile_options(-isystem "${CMAKE_SOURCE_DIR}/cmake/web-compat" -Wno-deprecated-experimental-coroutine -fexceptions)
add_link_options(-fexceptions)
