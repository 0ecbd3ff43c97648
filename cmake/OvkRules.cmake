# The build rules every target of the system follows.
#
#   ovk_dll(<name> SOURCES ... [LIBS ...] [SUFFIX .qlx] [DEF file.def] [OUTPUT_DIR dir])
#       A DLL of this system: undecorated stdcall exports, no MinGW runtime DLL.
#   ovk_exe(<name> SOURCES ... [LIBS ...] [GUI])
#       A program of this system, linked the same way.
#   ovk_test(<name> SOURCES ... [LIBS ...] [TIMEOUT s] [RESOURCE_LOCK lock...] [DEPENDS target...])
#       A GoogleTest executable run under Wine as one ctest entry.

set(OVK_STATIC_LINK -static -static-libgcc -static-libstdc++)

# Source packages that scripts/setup.sh fetches live in a cache outside the
# tree (libdisasm, FFTW, KissFFT).
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(OVK_SOURCE_CACHE "$ENV{XDG_CACHE_HOME}/ovk751")
else()
  set(OVK_SOURCE_CACHE "$ENV{HOME}/.cache/ovk751")
endif()

function(_ovk_common name)
  target_compile_features(${name} PRIVATE cxx_std_20)
  # Frame pointers kept in every function: the crash report walks their chain.
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-cast-function-type -Wshadow -fno-omit-frame-pointer)
  target_compile_definitions(${name} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
  target_include_directories(${name} PRIVATE ${OVK_SOURCE_DIR}/include)
  target_link_options(${name} PRIVATE ${OVK_STATIC_LINK})
endfunction()

function(ovk_dll name)
  cmake_parse_arguments(A "" "SUFFIX;DEF;OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  _ovk_common(${name})
  # Names stay exactly as given (no "lib" prefix); the import library is for
  # load-time links between our own DLLs.
  set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
  if(A_SUFFIX)
    set_target_properties(${name} PROPERTIES SUFFIX ${A_SUFFIX})
  endif()
  if(A_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${A_OUTPUT_DIR})
  endif()
  # Callers bind by GetProcAddress("Name"): strip the @N stdcall decoration.
  target_link_options(${name} PRIVATE -Wl,--kill-at)
  if(A_DEF)
    target_sources(${name} PRIVATE ${A_DEF})
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

function(ovk_exe name)
  cmake_parse_arguments(A "GUI" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(A_GUI)
    add_executable(${name} WIN32 ${A_SOURCES})
  else()
    add_executable(${name} ${A_SOURCES})
  endif()
  _ovk_common(${name})
  if(A_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${A_OUTPUT_DIR})
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

function(ovk_test name)
  cmake_parse_arguments(A "" "TIMEOUT;OUTPUT_DIR" "SOURCES;LIBS;RESOURCE_LOCK;DEPENDS;ENVIRONMENT" ${ARGN})
  ovk_exe(${name} SOURCES ${A_SOURCES} LIBS ovk_testsupport GTest::gmock ${A_LIBS}
          OUTPUT_DIR ${A_OUTPUT_DIR})
  target_include_directories(${name} PRIVATE ${OVK_SOURCE_DIR}/tests/support)
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  add_test(NAME ${name} COMMAND ${OVK_TEST_RUN} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  if(A_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${A_RESOURCE_LOCK}")
  endif()
  # One sound file serves the whole run: only the programs that hold the
  # audio lock may play into it, the others play into a silent device.
  if(NOT "audio" IN_LIST A_RESOURCE_LOCK)
    list(APPEND A_ENVIRONMENT "OVK_ALSA_CONFIG=${CMAKE_BINARY_DIR}/asound-silent.conf")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${A_ENVIRONMENT}")
endfunction()
