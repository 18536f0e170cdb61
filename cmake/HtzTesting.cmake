# Every test carries one label, so that a part of the suite runs alone (ctest -L unit):
#   unit  in one process, no pseudo-terminal, no other program started;
#   sim   against htz-sim, a pseudo-terminal or a program of ours run as a process;
#   e2e   the finished programs or their installation, driven from outside.
set(HTZ_TEST_LABELS unit sim e2e)

# htz_label_tests(LABEL test...): the label of tests made with plain add_test.
function(htz_label_tests label)
  if(NOT label IN_LIST HTZ_TEST_LABELS)
    message(FATAL_ERROR "test label ${label} is none of ${HTZ_TEST_LABELS}")
  endif()
  set_tests_properties(${ARGN} PROPERTIES LABELS ${label})
endfunction()

# add_qt_test(name LABEL unit|sim|e2e SOURCES a.cpp ... LIBS lib ... [TIMEOUT s])
# One executable per test file, run headless by ctest.
function(add_qt_test name)
  cmake_parse_arguments(T "" "TIMEOUT;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    message(AUTHOR_WARNING "${name} has no LABEL (unit, sim or e2e); it counts as unit")
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE
    HTZ_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    HTZ_BIN_DIR="${HTZ_OUTPUT_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false")
  htz_label_tests(${T_LABEL} ${name})
endfunction()

# add_fuzz_target(name SOURCES fuzz_x.cpp LIBS lib ...)
# Every build gets <name>_replay, which runs the checked-in corpus
# (tests/fuzz/corpus/<name>) through the target as a ctest; with HTZ_FUZZ on
# (clang) the real libFuzzer binary <name> is built too.
function(add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
  set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_test(NAME ${name}_corpus COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  set_tests_properties(${name}_corpus PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  htz_label_tests(unit ${name}_corpus)
  if(HTZ_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endif()
endfunction()
