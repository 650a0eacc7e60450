# Helpers shared by every folder: one library per subsystem folder, one test
# program per test folder, one benchmark program per bench folder.

set(BREVANTA_WARNINGS -Wall -Wextra)

# Test programs are compiled at -O1 with line tables only, in every tree:
# their own code needs no more, and at -O2 with full debug information the
# expansion of the test macros makes them most of the build. The libraries
# they test keep the tree's own options.
set(BREVANTA_TEST_OPTIONS -O1 -g1)

# brevanta_library(<name> DEPENDS <targets...> [EXCLUDE <files...>])
# Builds every .cpp of the calling folder into the static library <name>,
# except the EXCLUDE files (named relative to the folder), such as a program's entry.
function(brevanta_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SYSTEM_DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    return() # a folder whose first sources are still to come
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${BREVANTA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_SYSTEM_DEPENDS})
  # The program links every library whole (src/CMakeLists.txt).
  set_property(GLOBAL APPEND PROPERTY BREVANTA_LIBRARIES ${name})
endfunction()

# brevanta_link_whole(<target> <libraries...>)
# Links whole static libraries: objects that only register themselves at
# static initialisation (types, exports, pools) must not be left out by the
# linker because nothing names them.
# The override also covers the library where it comes in as another one's
# dependency, so a program can name every library it links whole.
function(brevanta_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE ${lib})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# brevanta_tests(<name> DEPENDS <targets...>)
# Builds every .cpp of the calling folder into one GoogleTest program and
# registers each of its tests with CTest.
function(brevanta_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${name} PRIVATE ${BREVANTA_WARNINGS} ${BREVANTA_TEST_OPTIONS})
  # The source tree, for the tests that read the repository's data files.
  target_compile_definitions(${name} PRIVATE BREVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  brevanta_link_whole(${name} ${ARG_DEPENDS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# brevanta_bench(<name> DEPENDS <targets...>)
function(brevanta_bench name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_options(${name} PRIVATE ${BREVANTA_WARNINGS})
  # Helpers shared by the benchmark programs (peak_memory.h).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_compile_definitions(${name} PRIVATE BREVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# brevanta_resource(<target> TYPE <type> ID <id> FILE <path>)
# Compiles the file into the program (or shared library) <target> and
# registers it at static initialisation as the resource blob of that type and
# id, found with FindResourceBlob (core/resource_blob.h). The target links
# brevanta_core. A static library cannot hold a blob: the linker would leave
# the unreferenced object out.
function(brevanta_resource target)
  cmake_parse_arguments(ARG "" "TYPE;ID;FILE" "" ${ARGN})
  if(NOT ARG_TYPE MATCHES "^[0-9]+$" OR NOT ARG_ID MATCHES "^[0-9]+$" OR NOT ARG_FILE)
    message(FATAL_ERROR "brevanta_resource(${target}): TYPE and ID must be numbers, and FILE is needed")
  endif()
  get_target_property(kind ${target} TYPE)
  if(NOT kind MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    message(FATAL_ERROR "brevanta_resource(${target}): a ${kind} cannot hold a resource blob")
  endif()
  get_filename_component(file "${ARG_FILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    message(FATAL_ERROR "brevanta_resource(${target}): no file ${file}")
  endif()
  # The path is written into an assembler string.
  if(file MATCHES "[\"\\\\\n]")
    message(FATAL_ERROR "brevanta_resource(${target}): the path ${file} holds a quote or a backslash")
  endif()
  get_property(known TARGET ${target} PROPERTY BREVANTA_RESOURCES)
  if("${ARG_TYPE}/${ARG_ID}" IN_LIST known)
    message(FATAL_ERROR "brevanta_resource(${target}): type ${ARG_TYPE}, id ${ARG_ID} is given twice")
  endif()
  set_property(TARGET ${target} APPEND PROPERTY BREVANTA_RESOURCES "${ARG_TYPE}/${ARG_ID}")

  set(symbol "brevanta_resource_${ARG_TYPE}_${ARG_ID}")
  set(type ${ARG_TYPE})
  set(id ${ARG_ID})
  set(generated "${CMAKE_CURRENT_BINARY_DIR}/brevanta_resources/${target}_${ARG_TYPE}_${ARG_ID}.cpp")
  file(CONFIGURE OUTPUT "${generated}" @ONLY CONTENT [=[
// Generated by brevanta_resource: resource type @type@, id @id@, from
// @file@
#include "core/resource_blob.h"

// The file's bytes in read-only data, followed by a NUL that the size leaves out.
asm(".section .rodata.@symbol@,\"a\",%progbits\n"
    ".balign 16\n"
    "@symbol@_begin:\n"
    ".incbin \"@file@\"\n"
    "@symbol@_end:\n"
    ".byte 0\n"
    ".previous\n");

extern "C" __attribute__((visibility("hidden"))) const uint8_t @symbol@_begin[];
extern "C" __attribute__((visibility("hidden"))) const uint8_t @symbol@_end[];

static RESOURCE_BLOB @symbol@_blob(@type@u, @id@u, @symbol@_begin,
                                   static_cast<size_t>(@symbol@_end - @symbol@_begin));
]=])
  target_sources(${target} PRIVATE "${generated}")
  # The object holds the file's bytes: it is rebuilt when the file changes.
  set_source_files_properties("${generated}" TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${file}")
endfunction()
