# The anti-aliasing pass's reference shader and look-up tables: three files of
# Debian's source package vkbasalt 0.3.2.8-1 (MIT, Jimenez et al.), which
# scripts/install-deps.sh fetches once into a cache outside the source tree.
# Each file is checked against cmake/vkbasalt.sha256 and copied into the build
# tree (BREVANTA_VKBASALT_DIR, flat: smaa.h, AreaTex.h, SearchTex.h), where
# the shader generator and the table file read it; nothing of them is committed.

# The same folder as the install script's: an empty variable counts as unset.
if(NOT "$ENV{BREVANTA_CACHE_DIR}" STREQUAL "")
  set(vkbasalt_cache_default $ENV{BREVANTA_CACHE_DIR})
elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(vkbasalt_cache_default $ENV{XDG_CACHE_HOME}/brevanta)
else()
  set(vkbasalt_cache_default $ENV{HOME}/.cache/brevanta)
endif()
set(BREVANTA_VKBASALT_SOURCE ${vkbasalt_cache_default}/vkbasalt-0.3.2.8-1 CACHE PATH
    "The unpacked source package vkbasalt 0.3.2.8-1 (scripts/install-deps.sh fetches it)")
set(BREVANTA_VKBASALT_DIR ${CMAKE_BINARY_DIR}/vkbasalt)

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/vkbasalt.sha256 vkbasalt_sums)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/vkbasalt.sha256)
foreach(line ${vkbasalt_sums})
  string(REGEX MATCH "^([0-9a-f]+)  (.+)$" matched "${line}")
  set(expected ${CMAKE_MATCH_1})
  set(file ${BREVANTA_VKBASALT_SOURCE}/${CMAKE_MATCH_2})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: the anti-aliasing shader and tables come from Debian's source package "
                        "vkbasalt 0.3.2.8-1, which scripts/install-deps.sh fetches")
  endif()
  file(SHA256 ${file} actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${file} is not the file of Debian's source package vkbasalt 0.3.2.8-1 "
                        "(SHA-256 ${actual}, expected ${expected}): run scripts/install-deps.sh again")
  endif()
  get_filename_component(name ${file} NAME)
  file(MAKE_DIRECTORY ${BREVANTA_VKBASALT_DIR})
  file(COPY_FILE ${file} ${BREVANTA_VKBASALT_DIR}/${name} ONLY_IF_DIFFERENT)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
endforeach()
