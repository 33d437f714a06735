# The layers of the zr5 libraries and the check that keeps them: a file may include headers of its own
# library and of the libraries it links (directly or through them), never of a higher layer, and a library
# links only what it includes. Once every folder has been read, the build writes a description of its
# targets (their folders, sources and links) to ${ZR5_LAYERS_FILE}; the test "LayerCheck.TheTreeKeepsItsLayers"
# runs tools/layercheck over it.
#
# Layers, lowest first; a target's layer is the first whose pattern matches its name. Targets of no layer
# (the tools) are checked for their links and includes but have no layer.
set(ZR5_LAYERS
  "0 ^zr5_engine(_.*)?$"
  "1 ^zr5_foundation$"
  "2 ^zr5_core$"
  "3 ^zr5_resources$"
  "4 ^zr5_network$"
  "5 ^zr5_ui$"
  "6 ^zr5_(skill|fight|view|baking)$"
  "7 ^zr5_startup$"
  "8 ^zr5$")
set(ZR5_LAYERS_FILE ${PROJECT_BINARY_DIR}/zr5-layers.txt)

# The targets defined in `dir` and below.
function(zr5_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    zr5_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(zr5_layer_of target out)
  set(rank -)
  foreach(layer ${ZR5_LAYERS})
    string(REPLACE " " ";" parts "${layer}")
    list(GET parts 0 number)
    list(GET parts 1 pattern)
    if(target MATCHES "${pattern}")
      set(rank ${number})
      break()
    endif()
  endforeach()
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

function(zr5_write_layers)
  zr5_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(text "root ${PROJECT_SOURCE_DIR}\n")
  set(described)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # The programs of tests and benchmarks and their shared support may use anything; the wrappers of
    # third-party libraries have no code of their own.
    if(NOT target MATCHES "^zr5([_-]|$)" OR
       target MATCHES "_tests$|^zr5_bench_|^zr5_test_support$|^zr5_proto_fixture$|^zr5_lua_modules$|^zr5_stb$")
      continue()
    endif()
    # zr5_library records its folders; other targets own the folders of their sources.
    get_target_property(folders ${target} ZR5_FOLDERS)
    if(NOT folders)
      set(folders)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(sources ${target} SOURCES)
        get_target_property(source_dir ${target} SOURCE_DIR)
        foreach(source ${sources})
          get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
          get_filename_component(folder ${source} DIRECTORY)
          list(APPEND folders ${folder})
        endforeach()
      endif()
      # A library with no code of its own that only gathers others (an INTERFACE library not made by
      # zr5_library) owns no folder; its headers, if any, belong to the libraries it gathers.
      if(NOT folders AND NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(folders ${target} SOURCE_DIR)
      endif()
    endif()
    zr5_layer_of(${target} rank)
    if(type STREQUAL "EXECUTABLE")
      string(APPEND text "executable ${target} ${rank}\n")
    else()
      string(APPEND text "library ${target} ${rank}\n")
    endif()
    list(REMOVE_DUPLICATES folders)
    foreach(folder ${folders})
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
      # A target of the top folder (a wrapper) owns no files by folder.
      if(NOT relative STREQUAL "" AND NOT relative MATCHES "^\\.\\.")
        string(APPEND text "folder ${target} ${relative}\n")
      endif()
    endforeach()
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      foreach(source ${sources})
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
        if(NOT relative MATCHES "^\\.\\.")
          string(APPEND text "source ${target} ${relative}\n")
        endif()
      endforeach()
      get_target_property(links ${target} LINK_LIBRARIES)
    else()
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    endif()
    set(deps)
    foreach(link ${links})
      # $<LINK_ONLY:x> and $<BUILD_INTERFACE:x> still link x.
      string(REGEX REPLACE "^\\$<(LINK_ONLY|BUILD_INTERFACE):(.*)>$" "\\2" link "${link}")
      if(TARGET ${link})
        get_target_property(aliased ${link} ALIASED_TARGET)
        if(aliased)
          string(APPEND text "alias ${link} ${aliased}\n")
        endif()
        list(APPEND deps ${link})
      endif()
    endforeach()
    if(deps)
      list(JOIN deps " " joined)
      string(APPEND text "dep ${target} ${joined}\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT ${ZR5_LAYERS_FILE} CONTENT "${text}")
  if(ZR5_BUILD_TESTS AND TARGET zr5-layercheck)
    add_test(NAME LayerCheck.TheTreeKeepsItsLayers COMMAND zr5-layercheck ${ZR5_LAYERS_FILE})
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zr5_write_layers)
