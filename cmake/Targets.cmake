# One helper per kind of target, so every folder's target reads the same way and the dependency
# rules of the architecture are visible in the CMake files.

# One list of warnings for every target. The test builds of scripts/dev (and so CI) turn them into
# errors with GC_WERROR.
set(GC_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Wshadow
                -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override -Wextra-semi -Wcast-qual
                -Wformat=2 -Wmissing-declarations -Wredundant-decls)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND GC_WARNINGS -Wduplicated-cond -Wduplicated-branches -Wlogical-op)
endif()
if(GC_WERROR)
  list(APPEND GC_WARNINGS -Werror)
endif()

# The optimised build with debug information (release builds, benchmarks, the demo; plain Release
# has -O3 already) goes to -O3 without sanitizers: the CPU render device's pixel loops and the
# stand-in shaders vectorise. There is no fast-math, so results stay those of -O2.
# GCC 12 then reports -Wrestrict inside std::string's own copies (a known false positive).
if(NOT GC_SANITIZE AND NOT GC_SANITIZE_THREAD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(REPLACE "-O2" "-O3" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
  list(APPEND GC_WARNINGS -Wno-restrict)
endif()

# ThreadSanitizer cannot share a process with AddressSanitizer, so it is a build of its own.
if(GC_SANITIZE AND GC_SANITIZE_THREAD)
  message(FATAL_ERROR "GC_SANITIZE and GC_SANITIZE_THREAD exclude each other: use one build folder per sanitizer")
endif()

set(GC_SANITIZER_FLAGS "")
if(GC_SANITIZE)
  set(GC_SANITIZER_FLAGS -fsanitize=address,undefined -fsanitize=float-cast-overflow
                         -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()
if(GC_SANITIZE_THREAD)
  set(GC_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()
if(GC_FUZZ_LIBFUZZER)
  # Coverage for libFuzzer in every object; the fuzz targets link its main (tests/fuzz).
  list(APPEND GC_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
endif()

function(gc_apply_common target)
  target_compile_options(${target} PRIVATE ${GC_WARNINGS} ${GC_SANITIZER_FLAGS})
  target_link_options(${target} PRIVATE ${GC_SANITIZER_FLAGS})
endfunction()

# gc_library(NAME SOURCES ... DEPS ...): a static library whose public headers are included
# from the repository root ("engine/core/Log.h").
function(gc_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_options(${name} PUBLIC ${GC_SANITIZER_FLAGS})
  target_link_options(${name} PUBLIC ${GC_SANITIZER_FLAGS})
  target_compile_options(${name} PRIVATE ${GC_WARNINGS})
endfunction()

# gc_executable(NAME SOURCES ... DEPS ...)
function(gc_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  gc_apply_common(${name})
endfunction()

# gc_test(NAME SOURCES ... DEPS ... [TIMEOUT S] [ONE_ENTRY]): a GoogleTest binary registered with
# CTest, one entry per test; with ONE_ENTRY one for the whole binary, whose tests then share what
# they render or load once per process.
function(gc_test name)
  cmake_parse_arguments(ARG "ONE_ENTRY" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # The project's own test main (tests/support/TestMain.cpp) in place of GoogleTest's.
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} engine GTest::gtest GTest::gmock)
  gc_apply_common(${name})
  if(ARG_ONE_ENTRY)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# gc_benchmark(NAME SOURCES ... DEPS ...): a Google Benchmark binary (not run by CTest).
function(gc_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  gc_apply_common(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
