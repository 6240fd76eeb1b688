# The application the engine is built for: it names the data folder (~/.local/share/NAME) and the
# variable that moves it (NAME_DATA_DIR, upper case). The engine's sources name no application.
set(ENGINE_APP_NAME "glimmora" CACHE STRING "Application name behind the data folder and its variable")

# A module is one folder compiled into one static library: every .cpp in it (not its subfolders).
# Our own code builds with warnings as errors.
function(glimmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O3 reports overlapping copies inside std::string's own inlined code (a known false
    # positive on string insert and operator+); it would fail Release builds of correct code.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(GLIMMORA_SANITIZE)
    # Any undefined behaviour stops the program, so a test cannot pass over it.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# With the sanitizers on, a program that is not ours (the JVM of the host test) loads our
# instrumented library: it needs the AddressSanitizer runtime preloaded, and must keep its own
# SIGSEGV handling and its leaks to itself. Tests of such programs append this to their ENVIRONMENT.
set(GLIMMORA_SANITIZER_HOST_ENV "")
if(GLIMMORA_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE _asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(GLIMMORA_SANITIZER_HOST_ENV "LD_PRELOAD=${_asan_runtime}" "ASAN_OPTIONS=handle_segv=0:detect_leaks=0")
endif()

# glimmora_module(NAME [DEPS dep...]) — library NAME from the .cpp files of the current folder.
function(glimmora_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A folder without sources yet still gives a library, so the folders above can always name it.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "namespace { [[maybe_unused]] int unused_${name}; }\n")
    set(srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  glimmora_warnings(${name})
endfunction()

# glimmora_test(NAME [DEPS dep...]) — a GoogleTest program from the .cpp files of the current folder;
# each test case runs in its own process with its own temporary data directory (tests/unit/test_main.cpp).
function(glimmora_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()  # a folder whose tests are not written yet
  endif()
  add_executable(${name} ${srcs})
  # Tests of the game get the main that resets the game's process state after every test.
  set(test_main glimmora_test_main)
  if("glimmora_game" IN_LIST T_DEPS OR "glimmora_scenario" IN_LIST T_DEPS)
    set(test_main glimmora_game_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_DEPS} ${test_main} GTest::gtest GTest::gmock)
  glimmora_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "GLIMMORA_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# Adds the subfolders of the current folder that have a CMakeLists.txt.
function(glimmora_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A cross build (cmake/toolchain-*.cmake) runs its build-time tools, textc and assetgen, from a
# native build folder (GLIMMORA_HOST_BUILD; `make cross` builds them there first), and its tests start
# the target's programs under the emulator. GLIMMORA_RUNNER is the command that runs the target's
# glimmora executable, for tests that start it themselves: the binary itself on a native build.
set(GLIMMORA_RUNNER "$<TARGET_FILE:glimmora>")
if(CMAKE_CROSSCOMPILING)
  set(GLIMMORA_HOST_BUILD "" CACHE PATH "Native build folder whose textc and assetgen a cross build runs")
  foreach(tool tools/textc/textc tools/assetgen/assetgen)
    if(NOT EXISTS "${GLIMMORA_HOST_BUILD}/${tool}")
      message(FATAL_ERROR "A cross build runs the host's ${tool}: build it natively and pass its build "
                          "folder as -DGLIMMORA_HOST_BUILD=... (make cross does both)")
    endif()
  endforeach()
  set(GLIMMORA_RUNNER "${CMAKE_BINARY_DIR}/glimmora-emulated")
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" _emulator)
  file(GENERATE OUTPUT ${GLIMMORA_RUNNER}
       CONTENT "#!/bin/sh\nexec \"${_emulator}\" \"$<TARGET_FILE:glimmora>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

# glimmora_host_tool(NAME) — on a cross build, NAME is the host build's program, not built here.
# Returns true in the caller's GLIMMORA_TOOL_IMPORTED.
macro(glimmora_host_tool name)
  set(GLIMMORA_TOOL_IMPORTED FALSE)
  if(CMAKE_CROSSCOMPILING)
    add_executable(${name} IMPORTED GLOBAL)
    file(RELATIVE_PATH _tool_rel ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${GLIMMORA_HOST_BUILD}/${_tool_rel}/${name})
    set(GLIMMORA_TOOL_IMPORTED TRUE)
  endif()
endmacro()
