# The packages' changelog: packaging/changelog as it is for a release, with
# an entry on top for a build between releases, so the newest entry always
# names the version the packages carry. Dated by SOURCE_DATE_EPOCH, never by
# the clock.

function(dk_write_changelog input output)
  file(READ "${input}" text)
  if(NOT text MATCHES "^([a-z0-9.+-]+) \\(([^)]+)\\)")
    message(FATAL_ERROR "${input}: the first line is not a Debian changelog entry")
  endif()
  set(source_package "${CMAKE_MATCH_1}")
  set(newest "${CMAKE_MATCH_2}")
  if(NOT newest STREQUAL DK_VERSION)
    if(DK_VERSION MATCHES "^${newest}\\+([0-9]+)\\.g([0-9a-f]+)$")
      set(what "Development build of commit ${CMAKE_MATCH_2}, ${CMAKE_MATCH_1} commits after ${newest}.")
    else()
      message(WARNING "${input} has no entry for version ${DK_VERSION}")
      set(what "Build of version ${DK_VERSION}, not yet described in this changelog.")
    endif()
    set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} "${DK_SOURCE_DATE_EPOCH}")
    string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
    string(PREPEND text "${source_package} (${DK_VERSION}) UNRELEASED; urgency=medium\n\n"
                        "  * ${what}\n\n -- ${DK_MAINTAINER}  ${date}\n\n")
  endif()
  # Written only when it changes, so the compressed copy is not made again.
  set(old "")
  if(EXISTS "${output}")
    file(READ "${output}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${output}" "${text}")
  endif()
endfunction()
