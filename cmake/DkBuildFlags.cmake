# Compiler and linker flags for the programs a distribution ships.
#
# Hardening, as Debian's dpkg-buildflags gives its packages: position
# independent executables, a stack protector, fortified libc calls (they
# need the optimiser, so not in Debug builds, nor under the sanitizers, whose
# checks they would hide), and relocations made read-only at start.
#
# Reproducibility: the build folder and the source folder leave no trace in
# the programs (debug information, __FILE__, moc's includes), and the tools
# that write time stamps (rcc, help2man, gzip) take SOURCE_DATE_EPOCH. Two
# build folders give the same programs when both lie outside the source tree
# (at any depth), or both inside it at the same depth (build/, build-2/):
# CMake names the include folders from there relatively, and GCC records
# headers by those names.

option(DK_HARDENING "Harden the programs (PIE, stack protector, fortify, relro and now)" ON)
if(DK_HARDENING)
  include(CheckPIESupported)
  check_pie_supported(OUTPUT_VARIABLE _dk_pie_output LANGUAGES CXX)
  if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
    message(WARNING "The linker cannot make position independent executables: ${_dk_pie_output}")
  endif()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    add_compile_options(-fcf-protection)
  endif()
  if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${CMAKE_BUILD_TYPE}}" MATCHES "_FORTIFY_SOURCE|-fsanitize")
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# GCC tries the maps from the last one given, so the build folder, often
# inside the source folder, comes last. Both become ".".
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")

# moc's output includes its header by the path below an include folder
# ("ui/game/x.h"), not by a path from the build folder up to the source, which
# would differ with the build folder's depth.
set(CMAKE_AUTOMOC_PATH_PREFIX ON)

# Generators that stamp their output (rcc's resource times) read
# SOURCE_DATE_EPOCH; custom commands run with it set to the commit's time.
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
             "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DK_SOURCE_DATE_EPOCH}")
