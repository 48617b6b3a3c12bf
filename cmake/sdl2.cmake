# SDL2, optional. Defines the interface target qv_sdl2, which every user links:
# with SDL2 found it carries SDL2's include directories, libraries and the
# compile definition QV_HAVE_SDL2=1; without it the target is empty and the
# program builds without windows or audio.
#   -DQV_SDL2=OFF   build without SDL2 even where it is installed
# Sets QV_HAVE_SDL2 (ON/OFF) for the CMake lists that follow.
option(QV_SDL2 "Use SDL2 for windows and audio where it is installed" ON)

set(QV_HAVE_SDL2 OFF)
add_library(qv_sdl2 INTERFACE)

if(QV_SDL2)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(QV_SDL2_PC QUIET IMPORTED_TARGET sdl2)
  endif()
  if(QV_SDL2_PC_FOUND)
    target_link_libraries(qv_sdl2 INTERFACE PkgConfig::QV_SDL2_PC)
    set(QV_HAVE_SDL2 ON)
  else()
    find_package(SDL2 CONFIG QUIET)
    if(TARGET SDL2::SDL2)
      target_link_libraries(qv_sdl2 INTERFACE SDL2::SDL2)
      set(QV_HAVE_SDL2 ON)
    endif()
  endif()
endif()

if(QV_HAVE_SDL2)
  target_compile_definitions(qv_sdl2 INTERFACE QV_HAVE_SDL2=1)
  message(STATUS "SDL2: found, windows and audio enabled")
else()
  message(STATUS "SDL2: not used, building without windows and audio")
endif()
