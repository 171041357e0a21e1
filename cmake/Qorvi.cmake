# Helpers shared by every module's CMakeLists.

# The test programs that run longest, longest first: under ThreadSanitizer on two busy
# cores test_shell took 216 s, test_wirox 141, test_media 81, test_session 72, test_video
# 67, test_alarms 61, test_map_pane and test_devtree 53. CTest starts these first. It
# orders by its own timings of the last run, which a fresh clone (CI) does not have, and
# in the order of declaration test_shell and test_wirox started late and ran on alone at
# the end of the run.
# Every test command starts through this launcher, in a fresh home of its own (see the
# script).
set(QORVI_TEST_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/isolated-test)

set(QORVI_LONGEST_TESTS test_shell test_wirox test_media test_session test_video test_alarms test_map_pane
  test_devtree)

# qorvi_add_tests(<name> DIR <dir> LIBS <libs...> [THREADED [OPTIMISED]])
# Builds every *.cpp in <dir> into one GoogleTest executable and registers it
# with CTest. THREADED tests are also built and run under ThreadSanitizer in CI;
# OPTIMISED keeps their own code optimised there (see below).
function(qorvi_add_tests name)
  cmake_parse_arguments(T "THREADED;OPTIMISED" "DIR" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  # In both sanitizer trees a test program compiles unoptimised, in about half (ASan) or
  # two thirds (ThreadSanitizer) of the time of -O1: its own code is thin, and the
  # libraries it drives keep their optimisation. Under ThreadSanitizer a program whose own
  # code does the heavy work keeps -O1 (OPTIMISED): the network library's tests run TLS
  # servers of their own and took 2.4 times the CPU unoptimised.
  if(QORVI_ASAN OR (QORVI_TSAN AND NOT T_OPTIMISED))
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # GoogleTest's header is the costliest part of most test files.
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <string> <vector> <memory> <functional>)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The test folder's absolute path (QORVI_TEST_DATA_DIR) is in a header that only the
  # sources using it include: the others compile alike in every checkout, so a clone at
  # another path reuses the compiler cache.
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${name}_generated)
  file(CONFIGURE OUTPUT ${generated}/TestDataDir.h
    CONTENT "#pragma once\n#define QORVI_TEST_DATA_DIR \"${CMAKE_CURRENT_SOURCE_DIR}/${T_DIR}\"\n")
  target_include_directories(${name} PRIVATE ${generated})
  set(labels unit)
  set_property(GLOBAL APPEND PROPERTY QORVI_UNIT_TESTS ${name})
  if(T_THREADED)
    list(APPEND labels threaded)
    set_property(GLOBAL APPEND PROPERTY QORVI_THREADED_TESTS ${name})
  endif()
  add_test(NAME ${name} COMMAND ${QORVI_TEST_LAUNCHER} $<TARGET_FILE:${name}> --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Tests show nothing on a developer's display; the presenter tests choose X11 themselves.
  # Each test program keeps its temporary files in a folder of its own build, so two
  # checkouts testing at once do not write over each other's files; the launcher makes
  # each run's home and TMPDIR (the system's temporary folder, GetTempPathW) below it,
  # so test programs running side by side each see only the files they made themselves.
  set(temp_dir ${CMAKE_BINARY_DIR}/tests/tmp/${name}/)
  file(MAKE_DIRECTORY ${temp_dir})
  set(environment "QORVI_PROGRAM_DIR=${QORVI_BIN_DIR}" "QORVI_DISPLAY=headless" "TEST_TMPDIR=${temp_dir}"
    "TMPDIR=${temp_dir}")
  qorvi_sanitizer_environment(environment)
  set(cost 0)
  list(FIND QORVI_LONGEST_TESTS ${name} rank)
  if(rank GREATER_EQUAL 0)
    list(LENGTH QORVI_LONGEST_TESTS count)
    math(EXPR cost "${count} - ${rank}")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 600 COST ${cost} ENVIRONMENT "${environment}")
endfunction()

# Appends to <var> the sanitizer options every test of a sanitizer build runs with.
function(qorvi_sanitizer_environment var)
  set(environment ${${var}})
  if(QORVI_TSAN)
    list(APPEND environment
      "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_SOURCE_DIR}/platform/testing/tsan.supp")
  endif()
  if(QORVI_ASAN)
    list(APPEND environment
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/platform/testing/lsan.supp print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1 halt_on_error=1 suppressions=${CMAKE_SOURCE_DIR}/platform/testing/ubsan.supp")
  endif()
  set(${var} ${environment} PARENT_SCOPE)
endfunction()

# Writes the sanitizer settings of the tests as a shell file, for the programs
# CI runs outside CTest (empty in other builds).
function(qorvi_write_sanitizer_env file)
  qorvi_sanitizer_environment(environment)
  set(text "")
  foreach(setting IN LISTS environment)
    string(FIND "${setting}" "=" split)
    string(SUBSTRING "${setting}" 0 ${split} name)
    math(EXPR split "${split} + 1")
    string(SUBSTRING "${setting}" ${split} -1 value)
    string(APPEND text "export ${name}=\"${value}\"\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

# qorvi_add_benchmark(<name> SOURCES <files...> LIBS <libs...>)
function(qorvi_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QORVI_BENCHMARKS OR QORVI_TSAN)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# One target that builds only what the ThreadSanitizer step of CI runs: the
# threaded tests and the language files their windows read their texts from.
function(qorvi_finish_threaded_target)
  get_property(tests GLOBAL PROPERTY QORVI_THREADED_TESTS)
  add_custom_target(threaded_tests)
  if(tests)
    add_dependencies(threaded_tests ${tests} assets)
  endif()
endfunction()

# With QORVI_TOOLS off, the programs of <build>/tools (the screenshot galleries) are
# built only when asked for by name or needed by another target, as the skin packer is.
function(qorvi_finish_tools)
  if(QORVI_TOOLS)
    return()
  endif()
  qorvi_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
      if(folder STREQUAL "${CMAKE_BINARY_DIR}/tools")
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endif()
  endforeach()
endfunction()

# One target that builds only the test programs, for the sanitizer step of CI.
function(qorvi_finish_unit_target)
  get_property(tests GLOBAL PROPERTY QORVI_UNIT_TESTS)
  add_custom_target(unit_tests)
  if(tests)
    add_dependencies(unit_tests ${tests})
  endif()
endfunction()

# qorvi_add_fuzzer(<name> SOURCES <files...> LIBS <libs...> [INCLUDES <dirs...>] CORPUS <dir>)
# A libFuzzer target, built only with clang and -DQORVI_FUZZ=ON (which
# instruments the whole build). CTest runs it briefly over its corpus of
# malformed inputs under the label "fuzz". Other builds replay the corpus once
# through the same target as a regression test.
function(qorvi_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT QORVI_FUZZ)
    if(QORVI_TSAN)
      return()
    endif()
    # Its weak declaration of the target's optional entry point cannot share a unit with
    # the definition.
    set_source_files_properties(${CMAKE_SOURCE_DIR}/cmake/FuzzReplay.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    add_executable(${name}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/FuzzReplay.cpp)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    target_include_directories(${name}_replay PRIVATE ${F_INCLUDES} ${CMAKE_SOURCE_DIR}/cmake)
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_test(NAME ${name}_replay COMMAND ${QORVI_TEST_LAUNCHER} $<TARGET_FILE:${name}_replay> ${F_CORPUS})
    set(environment "QORVI_PROGRAM_DIR=${QORVI_BIN_DIR}")
    qorvi_sanitizer_environment(environment)
    set_tests_properties(${name}_replay PROPERTIES LABELS unit ENVIRONMENT "${environment}")
    set_property(GLOBAL APPEND PROPERTY QORVI_UNIT_TESTS ${name}_replay)
    if(TARGET unit_tests)
      add_dependencies(unit_tests ${name}_replay)
    endif()
    return()
  endif()
  add_executable(${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/FuzzSanitizerOptions.cpp)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${F_INCLUDES} ${CMAKE_SOURCE_DIR}/cmake)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  # New inputs go to a scratch folder in the build, never into the source corpus.
  set(scratch ${CMAKE_BINARY_DIR}/fuzz/${name}_corpus)
  file(MAKE_DIRECTORY ${scratch})
  add_test(NAME ${name} COMMAND ${name} -runs=20000 -max_total_time=60 ${scratch} ${F_CORPUS})
  # The font libraries' process-wide caches are not leaks of ours, here as in the tests.
  set_tests_properties(${name} PROPERTIES LABELS fuzz ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/platform/testing/lsan.supp print_suppressions=0")
endfunction()

# Builds the shared library <target> with hidden symbols and exports its
# interface: every source of the library sees the given headers first, inside
# a default-visibility region, so the classes and functions they declare are
# exported and everything else stays private to the library. The region comes
# through the library's precompiled header, or is forced in front of each
# source where precompiled headers are off. Call it before the target's own
# target_precompile_headers, so that the region is the header's first part.
function(qorvi_export_interface target)
  set(content "#pragma GCC visibility push(default)\n")
  foreach(header ${ARGN})
    string(APPEND content "#include <${header}>\n")
  endforeach()
  string(APPEND content "#pragma GCC visibility pop\n")
  set(interface ${CMAKE_CURRENT_BINARY_DIR}/${target}_interface.h)
  file(CONFIGURE OUTPUT ${interface} CONTENT "${content}")
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_compile_options(${target} PRIVATE "SHELL:-include ${interface}")
  else()
    target_precompile_headers(${target} PRIVATE ${interface})
  endif()
endfunction()

# Unity builds: with QORVI_UNITY each target's C++ sources are compiled in batches of up
# to QORVI_UNITY_BATCH, one translation unit per batch, so the platform and class-library
# headers are parsed once per batch instead of once per source. Sources that define the
# same name at file level (helpers in anonymous namespaces, file-local classes, constants
# and macros) go to different batches, and a source that includes the Linux socket, X11
# or libjpeg headers, whose names clash with the platform's headers, shares a batch only
# with sources that include the same ones.
# A target can set its own batch size (property QORVI_UNITY_BATCH); a source that still
# cannot share a unit opts out with
#   set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# as does every source with its own compile definitions, options or include folders.
# CMake's own UNITY_BUILD writes absolute paths into its batch files, which a clone at
# another path would miss in the compiler cache; these batch files name their sources
# relative to themselves.
option(QORVI_UNITY "Compile each target's sources in batches (unity build)" OFF)
set(QORVI_UNITY_BATCH 16 CACHE STRING "Most sources per unity batch")
if(QORVI_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every source is an included file, where gcc warns of classes that use a
  # type of the anonymous namespace as it would in a header.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

function(qorvi_collect_targets dir var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qorvi_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

# Sets <var> to the names <path> defines at file level (unqualified, column 0), and
# <family> to the system headers it includes whose names clash with the platform's
# (x11, socket or jpeg; empty for none): such a source shares a batch only with
# sources of its own family.
function(qorvi_unity_names path var family)
  file(STRINGS ${path} lines REGEX "^([A-Za-z_]|#define |#include <)")
  set(names "")
  set(kind "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include <X11/")
      list(APPEND kind x11)
    elseif(line MATCHES "^#include <(sys/socket\\.h|netinet/|arpa/|netdb\\.h|sys/un\\.h)")
      list(APPEND kind socket)
    elseif(line MATCHES "^#include <jpeglib\\.h")
      list(APPEND kind jpeg)
    elseif(line MATCHES "^#include <(gtest|gmock)/")
      # The X11 macros break GoogleTest's headers included after them.
      list(APPEND kind test)
    elseif(line MATCHES "^#define ([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(extern|typedef|namespace|return|template|friend)[ <]")
    elseif(line MATCHES "^(struct|class|union|enum class|enum) ([A-Za-z_][A-Za-z0-9_]*)[^;]*$")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^using ([A-Za-z_][A-Za-z0-9_]*) =")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^using ([A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*));")
      # A using-declaration may repeat in one unit: only another entity of that name clashes.
      list(APPEND names "${CMAKE_MATCH_2}=${CMAKE_MATCH_1}")
    elseif(line MATCHES "^enum[^{;]*{([^}]*)}")
      # The enumerators of an enumeration written on one line.
      string(REGEX REPLACE "=[^,]*" "" enumerators "${CMAKE_MATCH_1}")
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" enumerators "${enumerators}")
      list(APPEND names ${enumerators})
    elseif(line MATCHES "^(struct|class|union|enum|using) ")
    elseif(line MATCHES "^[A-Za-z_][^(=;]* [*&]*([A-Za-z_][A-Za-z0-9_]*)(\\[[^]]*\\])* *(=|{|;)")
      list(APPEND names ${CMAKE_MATCH_1})
      # The further names of "int a = 1, b = 2;".
      string(REGEX MATCHALL ", *[A-Za-z_][A-Za-z0-9_]* *=" more "${line}")
      list(TRANSFORM more REPLACE "[ ,=]" "")
      list(APPEND names ${more})
    elseif(line MATCHES "^[A-Za-z_][^(=]*[ *&]([A-Za-z_][A-Za-z0-9_]*)\\((.*[^;])?$")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # One family per source: a source of two (x11 and socket, or a test of x11) is
  # compiled alone.
  list(REMOVE_DUPLICATES kind)
  if(kind STREQUAL "test")
    set(kind "")
  endif()
  set(${var} ${names} PARENT_SCOPE)
  set(${family} "${kind}" PARENT_SCOPE)
endfunction()

# Whether <path>, a source of <target>, may share a unity batch.
function(qorvi_unity_candidate target path var)
  set(${var} FALSE PARENT_SCOPE)
  if(NOT path MATCHES "\\.(cpp|cc|cxx)$")
    return()
  endif()
  foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY GENERATED COMPILE_DEFINITIONS COMPILE_OPTIONS
      COMPILE_FLAGS INCLUDE_DIRECTORIES)
    get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
    if(value)
      return()
    endif()
  endforeach()
  set(${var} TRUE PARENT_SCOPE)
endfunction()

# Sets <var> to whether a source of <names> clashes with a batch of <batch_names>. A name
# is an unqualified name a source defines, or "name=qualified name" for a
# using-declaration, which may repeat in one unit.
function(qorvi_unity_clash names batch_names var)
  set(${var} FALSE PARENT_SCOPE)
  list(TRANSFORM batch_names REPLACE "=.*" "" OUTPUT_VARIABLE batch_bare)
  foreach(name IN LISTS names)
    string(REGEX REPLACE "=.*" "" bare "${name}")
    list(FIND batch_bare "${bare}" found)
    if(found LESS 0)
      continue()
    endif()
    if(NOT name MATCHES "=")
      set(${var} TRUE PARENT_SCOPE)
      return()
    endif()
    # The same using-declaration in both may stay; another one or a definition clashes.
    foreach(other IN LISTS batch_names)
      if(other MATCHES "^${bare}(=|$)" AND NOT other STREQUAL name)
        set(${var} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

function(qorvi_unity_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(size ${target} QORVI_UNITY_BATCH)
  if(NOT size)
    set(size ${QORVI_UNITY_BATCH})
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  # A program's batches are of even size: 18 test sources make two batches of 9, not
  # 16 and 2, so that no batch of a test program holds up the end of a build on few
  # cores. (A library's batches keep their order: some of their sources include
  # system headers whose macros clash with the platform's when they come first.)
  set(count 0)
  foreach(source ${sources})
    if(NOT type STREQUAL "EXECUTABLE")
      break()
    endif()
    if(source MATCHES "\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    qorvi_unity_candidate(${target} ${path} candidate)
    if(candidate)
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count GREATER size)
    math(EXPR size "(${count} + (${count} + ${size} - 1) / ${size} - 1) / ((${count} + ${size} - 1) / ${size})")
  endif()
  set(kept "")
  set(batches 0)
  foreach(source ${sources})
    if(source MATCHES "\\$<")
      list(APPEND kept ${source})
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    qorvi_unity_candidate(${target} ${path} candidate)
    if(candidate)
      qorvi_unity_names(${path} names family)
    endif()
    if(NOT candidate OR NOT family MATCHES "^(x11|socket|jpeg|)$")
      list(APPEND kept ${path})
      continue()
    endif()
    # The first batch of the source's family with room and none of its names takes it.
    set(chosen ${batches})
    foreach(batch RANGE ${batches})
      if(batch EQUAL batches)
        break()
      endif()
      list(LENGTH files_${batch} count)
      if(count GREATER_EQUAL size OR NOT family_${batch} STREQUAL family)
        continue()
      endif()
      qorvi_unity_clash("${names}" "${names_${batch}}" clash)
      if(NOT clash)
        set(chosen ${batch})
        break()
      endif()
    endforeach()
    if(chosen EQUAL batches)
      math(EXPR batches "${batches} + 1")
      set(files_${chosen} "")
      set(names_${chosen} "")
      set(family_${chosen} "${family}")
    endif()
    list(APPEND files_${chosen} ${path})
    list(APPEND names_${chosen} ${names})
  endforeach()
  set(unity_dir ${binary_dir}/${target}_unity)
  set(units "")
  foreach(batch RANGE ${batches})
    if(batch EQUAL batches)
      break()
    endif()
    list(LENGTH files_${batch} count)
    if(count EQUAL 1)
      list(APPEND kept ${files_${batch}})
      continue()
    endif()
    set(content "")
    foreach(path IN LISTS files_${batch})
      file(RELATIVE_PATH relative ${unity_dir} ${path})
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${unity_dir}/unity_${batch}.cpp CONTENT "${content}" @ONLY)
    list(APPEND units ${unity_dir}/unity_${batch}.cpp)
  endforeach()
  if(units)
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${units})
  endif()
endfunction()

# Turns every target of the build into a unity build (QORVI_UNITY); called once all
# targets exist.
function(qorvi_unity_build)
  if(NOT QORVI_UNITY)
    return()
  endif()
  qorvi_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    qorvi_unity_target(${target})
  endforeach()
endfunction()
