# The version every program answers to --version, the welcome screen shows
# and the packages carry, and the build's time stamp (SOURCE_DATE_EPOCH).
#
# Releases are tagged vMAJOR.MINOR (v2.48). A build of the tagged commit is
# "2.48"; a build N commits later is "2.48+N.gHASH" (a 12-digit hash, so every
# clone spells it alike), which dpkg sorts after 2.48 and before 2.49. A
# source tree without git, or without a release tag, takes the version in the
# VERSION file as it is. The number the upgrade compares is MAJOR * 100 +
# MINOR (248 for 2.48), the same for every build between two releases.
#
# The time stamp is SOURCE_DATE_EPOCH when the builder sets it, else the
# commit's time, else the VERSION file's: never the time of the build.
#
# Sets DK_VERSION (the full text), DK_VERSION_NUMBER (MAJOR.MINOR) and
# DK_SOURCE_DATE_EPOCH.

set(_dk_version_file "${CMAKE_CURRENT_LIST_DIR}/../VERSION")
file(STRINGS "${_dk_version_file}" _dk_file_version LIMIT_COUNT 1)
string(STRIP "${_dk_file_version}" _dk_file_version)
if(NOT _dk_file_version MATCHES "^([0-9]+)\\.([0-9][0-9])(\\+[A-Za-z0-9.~+]+)?$")
  message(FATAL_ERROR "VERSION: '${_dk_file_version}' is not MAJOR.MINOR (two digits), such as 2.48")
endif()
set(DK_VERSION "${_dk_file_version}")

get_filename_component(_dk_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
find_program(GIT_EXECUTABLE git)
set(_dk_in_git FALSE)
if(GIT_EXECUTABLE)
  # Only this project's own repository counts, not one a tarball was unpacked into.
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
                  WORKING_DIRECTORY "${_dk_source_dir}" OUTPUT_VARIABLE _dk_top
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _dk_rc)
  if(_dk_rc EQUAL 0)
    file(REAL_PATH "${_dk_top}" _dk_top)
    file(REAL_PATH "${_dk_source_dir}" _dk_real_source)
    if(_dk_top STREQUAL _dk_real_source)
      set(_dk_in_git TRUE)
    endif()
  endif()
endif()

if(_dk_in_git)
  execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --long --abbrev=12 --match "v[0-9]*.[0-9]*"
                  WORKING_DIRECTORY "${_dk_source_dir}" OUTPUT_VARIABLE _dk_describe
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _dk_rc)
  if(_dk_rc EQUAL 0 AND _dk_describe MATCHES "^v([0-9]+)\\.([0-9][0-9])-([0-9]+)-g([0-9a-f]+)$")
    set(DK_VERSION "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
    if(NOT CMAKE_MATCH_3 EQUAL 0)
      string(APPEND DK_VERSION "+${CMAKE_MATCH_3}.g${CMAKE_MATCH_4}")
    endif()
    string(REGEX REPLACE "\\+.*" "" _dk_tag_number "${DK_VERSION}")
    string(REGEX REPLACE "\\+.*" "" _dk_file_number "${_dk_file_version}")
    if(NOT _dk_tag_number STREQUAL _dk_file_number)
      message(WARNING "VERSION says ${_dk_file_version} but the last release tag is ${_dk_describe}; "
                      "the tag wins. Update VERSION when tagging, so source tarballs agree.")
    endif()
  endif()
  # A new commit or tag changes the version and the time stamp.
  foreach(_dk_ref HEAD packed-refs refs/tags)
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --git-path ${_dk_ref}
                    WORKING_DIRECTORY "${_dk_source_dir}" OUTPUT_VARIABLE _dk_path
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    get_filename_component(_dk_path "${_dk_path}" ABSOLUTE BASE_DIR "${_dk_source_dir}")
    if(EXISTS "${_dk_path}" AND NOT IS_DIRECTORY "${_dk_path}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_dk_path}")
    endif()
  endforeach()
  execute_process(COMMAND "${GIT_EXECUTABLE}" symbolic-ref -q HEAD
                  WORKING_DIRECTORY "${_dk_source_dir}" OUTPUT_VARIABLE _dk_branch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(_dk_branch)
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --git-path "${_dk_branch}"
                    WORKING_DIRECTORY "${_dk_source_dir}" OUTPUT_VARIABLE _dk_path
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    get_filename_component(_dk_path "${_dk_path}" ABSOLUTE BASE_DIR "${_dk_source_dir}")
    if(EXISTS "${_dk_path}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_dk_path}")
    endif()
  endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_dk_version_file}")

string(REGEX REPLACE "\\+.*" "" DK_VERSION_NUMBER "${DK_VERSION}")

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(DK_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(DK_SOURCE_DATE_EPOCH "")
  if(_dk_in_git)
    execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                    WORKING_DIRECTORY "${_dk_source_dir}" OUTPUT_VARIABLE DK_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT DK_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP "${_dk_version_file}" DK_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()

message(STATUS "Version ${DK_VERSION}, time stamp ${DK_SOURCE_DATE_EPOCH}")
