# Shared CMake helpers of the reference driver kit. Each component includes this file.
#
# Output layout (fixed; every test and script relies on it):
#   ${CMAKE_BINARY_DIR}/kit/            QXKITINST.EXE and the tools
#   ${CMAKE_BINARY_DIR}/kit/driver/     files for the spooler's driver directory
#   ${CMAKE_BINARY_DIR}/kit/app/        files for "C:\Program Files\ORVEX\KVZ3\"
#   ${CMAKE_BINARY_DIR}/kit/variants/   test-only variants of libraries

set(QX_KIT_OUT ${CMAKE_BINARY_DIR}/kit)
set(QX_KIT_DRIVER_OUT ${QX_KIT_OUT}/driver)
set(QX_KIT_APP_OUT ${QX_KIT_OUT}/app)
set(QX_KIT_VARIANTS_OUT ${QX_KIT_OUT}/variants)
set(QX_KIT_SOURCE ${CMAKE_CURRENT_LIST_DIR})

# ImageMagick draws the icons and bitmaps at build time. The plain Debian binary is preferred: a
# wrapper earlier on PATH may change transparent pixels.
find_program(QX_CONVERT NAMES convert PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT QX_CONVERT)
  find_program(QX_CONVERT NAMES convert REQUIRED)
endif()

# Folder of a kit output: kit, driver, app or variants.
function(qx_kit_dir dest out_var)
  if(dest STREQUAL "kit")
    set(${out_var} ${QX_KIT_OUT} PARENT_SCOPE)
  elseif(dest MATCHES "^(driver|app|variants)$")
    set(${out_var} ${QX_KIT_OUT}/${dest} PARENT_SCOPE)
  else()
    message(FATAL_ERROR "qx_kit_dir: unknown kit folder '${dest}'")
  endif()
endfunction()

# qx_kit_output(target dest FILE.EXT): the target's file is written as dest/FILE.EXT exactly
# (upper-case name, no "lib" prefix).
function(qx_kit_output target dest filename)
  qx_kit_dir(${dest} dir)
  string(REGEX MATCH "^[^.]+" base "${filename}")
  string(REGEX MATCH "\\.[^.]+$" ext "${filename}")
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${base} PREFIX "" SUFFIX ${ext}
    RUNTIME_OUTPUT_DIRECTORY ${dir}
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# qx_kit_copy(dest SOURCE [AS NAME]): copies a source file into a kit folder at configure time
# (re-copied whenever it changes).
function(qx_kit_copy dest source)
  cmake_parse_arguments(C "" "AS" "" ${ARGN})
  qx_kit_dir(${dest} dir)
  get_filename_component(name ${source} NAME)
  if(C_AS)
    set(name ${C_AS})
  endif()
  configure_file(${source} ${dir}/${name} COPYONLY)
endfunction()

# qx_kit_image(OUTPUT_VAR FILE ARGS...): draws FILE (in this folder's build dir, gen/) with
# convert ARGS... FILE; appends its path to OUTPUT_VAR. A .bmp is written as a 24-bit BMP with the
# classic header, an .ico as a 16x16 32-bit icon.
function(qx_kit_image out_var file)
  set(path ${CMAKE_CURRENT_BINARY_DIR}/gen/${file})
  set(target_spec ${path})
  set(extra)
  if(file MATCHES "\\.bmp$")
    set(target_spec BMP3:${path})
    set(extra -type TrueColor)
  endif()
  add_custom_command(OUTPUT ${path}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/gen
    COMMAND ${QX_CONVERT} ${ARGN} ${extra} ${target_spec}
    VERBATIM)
  set(list ${${out_var}})
  list(APPEND list ${path})
  set(${out_var} ${list} PARENT_SCOPE)
endfunction()

# qx_kit_resource_dll(target dest FILE.DLL RC_FILE DEPENDS files...): a resource-only library
# (no code, no imports) compiled from an .rc file saved as UTF-8; the .rc finds generated pictures
# through the gen/ folder.
function(qx_kit_resource_dll target dest filename rc_file)
  cmake_parse_arguments(R "" "" "DEPENDS" ${ARGN})
  set(obj ${CMAKE_CURRENT_BINARY_DIR}/${target}_res.o)
  add_custom_command(OUTPUT ${obj}
    COMMAND ${CMAKE_RC_COMPILER} -c 65001 -I ${CMAKE_CURRENT_BINARY_DIR}/gen -I ${CMAKE_CURRENT_SOURCE_DIR}
            -i ${rc_file} -O coff -o ${obj}
    DEPENDS ${rc_file} ${R_DEPENDS}
    VERBATIM)
  set_source_files_properties(${obj} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  add_library(${target} SHARED ${obj})
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
  target_link_options(${target} PRIVATE -nostdlib -Wl,-e,0)
  qx_kit_output(${target} ${dest} ${filename})
endfunction()

# Command ids of the kit's extension entries: each has a menu value in the setup data, a name in
# the resource libraries and a picture in the bitmap libraries.
set(QX_KIT_ENTRY_IDS 920 921 922 923 924 930 940 950 951)
