# Build-time packing with zr5-pack (docs/bundles.md). Relative FOLDER paths are taken from the calling
# source folder, relative outputs from its build folder. The outputs are remade when a file below FOLDER
# changes (files added or removed are seen at the next configure) or when the tool changes.

# zr5_pack_bundle(<target> FOLDER <dir> OUTPUT <file> [NAME <name>] [TYPE <type>] [EXT <.ext=type>...]
#                 [SCRAMBLE] [SCRAMBLE_ENTRIES])
# Packs every file below FOLDER into the bundle OUTPUT; <target> is built by default.
function(zr5_pack_bundle target)
  cmake_parse_arguments(ARG "SCRAMBLE;SCRAMBLE_ENTRIES" "FOLDER;OUTPUT;NAME;TYPE" "EXT" ${ARGN})
  if(NOT ARG_FOLDER OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "zr5_pack_bundle(${target}): FOLDER and OUTPUT are required")
  endif()
  get_filename_component(folder ${ARG_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(output ${ARG_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(args ${folder} -o ${output})
  if(ARG_NAME)
    list(APPEND args --name ${ARG_NAME})
  endif()
  if(ARG_TYPE)
    list(APPEND args --type ${ARG_TYPE})
  endif()
  foreach(ext ${ARG_EXT})
    list(APPEND args --ext ${ext})
  endforeach()
  if(ARG_SCRAMBLE)
    list(APPEND args --scramble)
  endif()
  if(ARG_SCRAMBLE_ENTRIES)
    list(APPEND args --scramble-entries)
  endif()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/*)
  add_custom_command(OUTPUT ${output}
    COMMAND zr5-pack ${args}
    DEPENDS zr5-pack ${inputs}
    COMMENT "Packing bundle ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# zr5_pack_scripts(<target> FOLDER <dir> OUTPUT_DIR <dir> [PLAIN])
# Packs the Lua script folder FOLDER into the script bundles, md5.txt and the copied other files in
# OUTPUT_DIR (the data folder's "lua/"); <target> is built by default.
function(zr5_pack_scripts target)
  cmake_parse_arguments(ARG "PLAIN" "FOLDER;OUTPUT_DIR" "" ${ARGN})
  if(NOT ARG_FOLDER OR NOT ARG_OUTPUT_DIR)
    message(FATAL_ERROR "zr5_pack_scripts(${target}): FOLDER and OUTPUT_DIR are required")
  endif()
  get_filename_component(folder ${ARG_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(output ${ARG_OUTPUT_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(args --scripts ${folder} -o ${output})
  if(ARG_PLAIN)
    list(APPEND args --plain)
  endif()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/*)
  # md5.txt is written on every run, so it stands for the whole output.
  add_custom_command(OUTPUT ${output}/md5.txt
    COMMAND zr5-pack ${args}
    DEPENDS zr5-pack ${inputs}
    COMMENT "Packing script bundles into ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output}/md5.txt)
endfunction()

# zr5_pack_manifest(<target> DESCRIPTION <file> OUTPUT <file> [NAME <name>])
# Writes the manifest bundle OUTPUT from the manifest description DESCRIPTION (docs/bundles.md); the name
# stored in it is NAME, by default the platform folder's "Android". <target> is built by default.
function(zr5_pack_manifest target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;OUTPUT;NAME" "" ${ARGN})
  if(NOT ARG_DESCRIPTION OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "zr5_pack_manifest(${target}): DESCRIPTION and OUTPUT are required")
  endif()
  get_filename_component(description ${ARG_DESCRIPTION} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(output ${ARG_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(args --manifest ${description} -o ${output})
  if(ARG_NAME)
    list(APPEND args --name ${ARG_NAME})
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND zr5-pack ${args}
    DEPENDS zr5-pack ${description}
    COMMENT "Packing manifest bundle ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# zr5_pack_archive(<target> FOLDER <dir> OUTPUT <file> [DEPENDS <file or target>...])
# Packs every file below FOLDER into the first-run archive OUTPUT (".bin"); the folder mirrors the data
# folder. A source FOLDER is globbed; for a FOLDER made at build time name the files that fill it under
# DEPENDS instead (then nothing is globbed). <target> is built by default.
function(zr5_pack_archive target)
  cmake_parse_arguments(ARG "" "FOLDER;OUTPUT" "DEPENDS" ${ARGN})
  if(NOT ARG_FOLDER OR NOT ARG_OUTPUT)
    message(FATAL_ERROR "zr5_pack_archive(${target}): FOLDER and OUTPUT are required")
  endif()
  get_filename_component(folder ${ARG_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(output ${ARG_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(inputs)
  if(NOT ARG_DEPENDS)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/*)
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND zr5-pack --archive ${folder} -o ${output}
    DEPENDS zr5-pack ${inputs} ${ARG_DEPENDS}
    COMMENT "Packing archive ${output}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# zr5_pack_lists(<target> FOLDER <dir> [DEPENDS <file or target>...])
# Writes packlist.txt and files.txt of the packaged platform folder FOLDER into it (docs/package.md). A
# FOLDER made at build time names the files that fill it under DEPENDS, as for zr5_pack_archive. <target>
# is built by default.
function(zr5_pack_lists target)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPENDS" ${ARGN})
  if(NOT ARG_FOLDER)
    message(FATAL_ERROR "zr5_pack_lists(${target}): FOLDER is required")
  endif()
  get_filename_component(folder ${ARG_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(inputs)
  if(NOT ARG_DEPENDS)
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/*)
    list(REMOVE_ITEM inputs ${folder}/packlist.txt ${folder}/files.txt)
  endif()
  add_custom_command(OUTPUT ${folder}/packlist.txt ${folder}/files.txt
    COMMAND zr5-pack --lists ${folder}
    DEPENDS zr5-pack ${inputs} ${ARG_DEPENDS}
    COMMENT "Listing the packaged folder ${folder}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${folder}/packlist.txt ${folder}/files.txt)
endfunction()
