# Test helpers: GoogleTest executables registered with CTest, and fuzz targets.
include(GoogleTest)

# pkg_add_test(NAME name SOURCES src... LIBS lib... [LABELS l...] [PROPERTIES p v...])
# One GoogleTest executable whose cases CTest lists one by one, each run from
# the test's binary folder, and runs once more as a whole in a shuffled order
# (NAME_shuffled); PKG_SOURCE_DIR and PKG_BINARY_DIR
# are defined for tests that need absolute paths. Every test links the
# scratch folders of tests/support (scratch.h).
function(pkg_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} testscratch GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    PKG_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    PKG_BINARY_DIR="${CMAKE_BINARY_DIR}"
    PKG_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # Each test case is its own CTest test, so a case that goes missing shows
  # in the list and a failing case is named in the summary.
  set(props ${T_PROPERTIES})
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_PREFIX "${T_NAME}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
  # The whole program once more in one process, its cases in an order drawn
  # afresh from the clock on each run: a case that needs what an earlier one
  # left (or that leaves what a later one trips on) fails here, where alone
  # it passes. The program prints the seed ("Randomizing tests' orders with a
  # seed of N"); --gtest_shuffle --gtest_random_seed=N replays the order. It
  # takes about as long as its cases together, so it starts first (the
  # highest cost); the label shuffled leaves these out of a quicker local run
  # (ctest -LE shuffled).
  add_test(NAME ${T_NAME}_shuffled COMMAND ${T_NAME} --gtest_shuffle
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(labels ${T_LABELS} shuffled)
  set_tests_properties(${T_NAME}_shuffled PROPERTIES COST 10000 TIMEOUT 1800
                       LABELS "${labels}" ${T_PROPERTIES})
endfunction()

# pkg_add_fuzz(NAME name SOURCES src... LIBS lib... CORPUS dir [SECONDS n])
# The sources define LLVMFuzzerTestOneInput. With PKG_FUZZ the target is a
# libFuzzer binary that CTest runs for a bounded time on a scratch copy of the
# corpus; otherwise a small driver replays every corpus file once. Fuzz
# targets link the scratch folders of tests/support too.
set(PKG_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
function(pkg_add_fuzz)
  cmake_parse_arguments(F "" "NAME;CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS ${PKG_FUZZ_SECONDS})
  endif()
  if(PKG_FUZZ)
    add_executable(${F_NAME} ${F_SOURCES})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} testscratch)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}.corpus)
    add_test(NAME ${F_NAME}
             COMMAND ${CMAKE_COMMAND} -E env
                     bash ${CMAKE_SOURCE_DIR}/cmake/run_fuzz.sh
                     $<TARGET_FILE:${F_NAME}> ${F_CORPUS} ${work} ${F_SECONDS})
  else()
    add_executable(${F_NAME} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay.cpp)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} testscratch)
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${F_CORPUS})
  endif()
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz)
endfunction()

# pkg_test_includes(source dir...): the private header folders one test file
# of a program sees, and no other file of it.
function(pkg_test_includes source)
  set_property(SOURCE ${source} APPEND PROPERTY INCLUDE_DIRECTORIES ${ARGN})
endfunction()
