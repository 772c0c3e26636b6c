# Shared helpers for the project's targets.

set(KX9_WARNINGS -Wall -Wextra)
# Seconds CTest grants a test beyond its watchdog's limit (tools/watchdog.py).
set(KX9_WATCHDOG_GRACE 240)

# kx9_library(<target> [SOURCES ...] [LIBS ...])
# One library per source folder. Sources default to every .cpp in the folder.
function(kx9_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${KX9_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# kx9_test(<name> SOURCES ... LIBS ... [LABELS ...] [DISPLAY] [TIMEOUT <seconds>])
# A GoogleTest program registered with CTest. The whole suite runs inside a
# fresh network namespace (tools/run-tests), so tests may use loopback freely.
# DISPLAY marks tests that need an X server: each runs on an Xvfb of its own
# (tools/with-xvfb.sh). Every test runs under tools/watchdog.py: a test still
# running after TIMEOUT seconds (120 with DISPLAY, else 300) fails, with the
# thread stacks of its processes in its output.
function(kx9_test name)
  cmake_parse_arguments(ARG "DISPLAY" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  find_package(Threads REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KX9_WARNINGS})
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    # The code under test keeps the build's optimisation; the tests' own code
    # is most of what a build compiles, and without optimisation it compiles
    # in half the time (and a failing test steps line by line in a debugger).
    target_compile_options(${name} PRIVATE -O0)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    KX9_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KX9_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(labels ${ARG_LABELS})
  set(command $<TARGET_FILE:${name}> --gtest_color=no)
  if(ARG_DISPLAY)
    # Each rendering test gets an X server of its own.
    set(command ${PROJECT_SOURCE_DIR}/tools/with-xvfb.sh ${command})
    list(APPEND labels display)
    if(NOT ARG_TIMEOUT)
      set(ARG_TIMEOUT 120)
    endif()
    if(KX9_SANITIZE)
      # The system's OpenGL driver and D-Bus keep allocations past exit; the
      # same code runs leak-checked in the headless tests.
      set(environment "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
    endif()
  endif()
  kx9_watched_test(${name} "${ARG_TIMEOUT}" "${labels}" ${command})
  if(environment)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "${environment}")
  endif()
endfunction()

# kx9_test_alone(<program> CASE <test name>:<GoogleTest case>...)
# Runs each case of a test program as a test of its own, and the program's
# own test without them: a case that mostly waits (on the program's own
# time-outs) then runs alongside the other tests rather than holding up the
# rest of its program. The cases keep the program's labels and TIMEOUT (for a
# program without a display: the cases run it as it is).
function(kx9_test_alone program)
  cmake_parse_arguments(ARG "" "" "CASE" ${ARGN})
  get_test_property(${program} LABELS labels)
  get_test_property(${program} TIMEOUT timeout)
  set(left "")
  foreach(entry IN LISTS ARG_CASE)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 case)
    kx9_watched_test(${name} "${timeout}" "${labels}" $<TARGET_FILE:${program}> --gtest_color=no
      --gtest_filter=${case})
    # A case renamed or gone selects nothing, which GoogleTest counts as a pass.
    set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
    string(APPEND left ":${case}")
  endforeach()
  string(SUBSTRING "${left}" 1 -1 left)
  set_property(TEST ${program} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${left}")
endfunction()

# kx9_script_test(<name> COMMAND <command> [arguments...] [LABELS ...] [TIMEOUT <seconds>])
# A test that is a script rather than a GoogleTest program, under the same
# watchdog; exit code 77 means skipped.
function(kx9_script_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND;LABELS" ${ARGN})
  kx9_watched_test(${name} "${ARG_TIMEOUT}" "${ARG_LABELS}" ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# On a fresh clone CTest knows no test's duration and starts the tests in the
# order they are declared, so a long network test declared late runs on alone
# at the end while the other cores idle. The rough cost of the long ones
# (seconds on a 2-core machine) lets `ctest -j` start them first; once a build
# folder has run its tests, CTest's own record of their durations takes over.
set(KX9_LONG_TEST_COSTS
    device_link_sim_test=50 wizard_library_sync_test=48 screens_discovery_test=45 wizard_transfer_actions_test=37
    maintenance_screens_test=36 wizard_screen_test=32 device_link_quiet_test=30 maintenance_firmware_update_test=28
    device_discovery_test=16 maintenance_preset_transfer_test=15 device_link_stress_test=9)

# kx9_watched_test(<name> <seconds or empty for 300> <labels> <command...>)
# Registers a test that runs under tools/watchdog.py. The watchdog's limit is
# the test's TIMEOUT as it stands once its folder's CMakeLists.txt has been
# read, so a later set_tests_properties(... TIMEOUT ...) sets it too.
function(kx9_watched_test name timeout labels)
  if(NOT timeout)
    set(timeout 300)
  endif()
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tools/watchdog.py ${ARGN})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout})
  foreach(entry IN LISTS KX9_LONG_TEST_COSTS)
    if(entry MATCHES "^${name}=([0-9]+)$")
      set_tests_properties(${name} PROPERTIES COST ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # (A deferred call reads its arguments when it runs: the name goes in now.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL kx9_watchdog_limit [[${name}]])")
endfunction()

# Hands a test's TIMEOUT to its watchdog. CTest's own limit then only backs
# the watchdog up: it leaves time for the stacks to be printed, and a kill by
# CTest would print none.
function(kx9_watchdog_limit name)
  get_test_property(${name} TIMEOUT limit)
  math(EXPR backstop "${limit} + ${KX9_WATCHDOG_GRACE}")
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "KX9_WATCHDOG_SECONDS=${limit}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${backstop})
endfunction()

# kx9_bench(<name> SOURCES ... LIBS ...)
function(kx9_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KX9_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# Includes every CMakeLists.txt in the immediate subfolders of the current folder
# whose name is in the allowed list (or all of them when KX9_ONLY is empty).
function(kx9_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
