# The layers of the zr5 libraries and the check that keeps them: a file may include headers of its own
# library and of the libraries it links (directly or through them), never of a higher layer, and a library
# links only what it includes. Once every folder has been read, the build writes a description of its
# targets (their folders, sources and links) to ${ZR5_LAYERS_FILE}; the test "LayerCheck.TheTreeKeepsItsLayers"
# runs tools/layercheck over it, private detail/ headers included.
#
# Layers, lowest first; a target's layer is the first whose pattern matches its name. Targets of no layer
# (the tools) are checked for their links and includes but have no layer. Libraries of one layer may use
# each other, except where the layer is an ordered chain: layer 6, the battle presentation, gives each of
# its libraries a place ("6.3"), and a library uses only those of lower places. A library of layer 6 without
# a place of its own stands below them all, so that it cannot use any of them until it is given one.
set(ZR5_LAYERS
  "0 ^zr5_engine(_.*)?$"
  "1 ^zr5_foundation$"
  "2 ^zr5_core$"
  "3 ^zr5_resources$"
  "4 ^zr5_network$"
  "5 ^zr5_ui$"
  # The bone poses, the skill records and player, the fight and its units.
  "6.1 ^zr5_fight_pose$"
  "6.2 ^zr5_skill$"
  "6.3 ^zr5_fight$"
  # The views: scene anchors, shading, shadows, the screen and its effects, the object effects, the camera.
  "6.4 ^zr5_view_scene$"
  "6.5 ^zr5_view_shading$"
  "6.6 ^zr5_view_shadow$"
  "6.7 ^zr5_view_screen$"
  "6.8 ^zr5_view_effects$"
  "6.9 ^zr5_view_camera$"
  # The skill-event handlers and the template skills, which drive the fight, the effects and the camera.
  "6.10 ^zr5_skill_events$"
  "6.11 ^zr5_skill_template$"
  # The mesh and texture baking, which uses none of them.
  "6.12 ^zr5_baking$"
  "6 ^zr5_(skill|fight|view|baking)(_.*)?$"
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
    add_test(NAME LayerCheck.TheTreeKeepsItsLayers COMMAND zr5-layercheck ${ZR5_LAYERS_FILE} --private-detail)
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zr5_write_layers)
