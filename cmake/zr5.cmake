# zr5_library(<name> [FOLDERS <folders>...] [EXCLUDE <folders>...] [DEPS <targets>...])
# A static library zr5_<name> from every .cpp below the current folder (subfolders included, except those
# with a CMakeLists.txt of their own), or below the FOLDERS given (relative to the current folder), leaving
# out the EXCLUDE folders. Libraries of one layer may share a top folder, as skill/ and its events/ and
# template/ do (the layer check refuses a folder of two layers). Headers are included by their path from
# the repository root:
# #include "engine/core/scene_object.h".
function(zr5_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;EXCLUDE;DEPS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS .)
  endif()
  set(sources)
  set(folders)
  foreach(folder ${ARG_FOLDERS})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ABSOLUTE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND sources ${found})
    list(APPEND folders ${folder})
    # A subfolder with a CMakeLists.txt of its own is a library of its own.
    file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${folder}/*/CMakeLists.txt)
    foreach(list_file ${nested})
      get_filename_component(nested_dir ${list_file} DIRECTORY)
      list(FILTER sources EXCLUDE REGEX "^${nested_dir}/")
    endforeach()
  endforeach()
  foreach(folder ${ARG_EXCLUDE})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ABSOLUTE)
    list(FILTER sources EXCLUDE REGEX "^${folder}/")
  endforeach()
  if(sources)
    add_library(zr5_${name} STATIC ${sources})
    target_include_directories(zr5_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(zr5_${name} PUBLIC ${ARG_DEPS})
  else()
    # Headers only, so far.
    add_library(zr5_${name} INTERFACE)
    target_include_directories(zr5_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(zr5_${name} INTERFACE ${ARG_DEPS})
  endif()
  # The folders whose headers belong to the library, for the include check (cmake/layers.cmake).
  set_property(TARGET zr5_${name} PROPERTY ZR5_FOLDERS ${folders})
  add_library(zr5::${name} ALIAS zr5_${name})
endfunction()

# zr5_test_suite(<folder> [FOLDERS <folders>...] [EXCLUDE <folders>...] [ENGINE_TYPES_AT_START]
#                [WITHOUT_ENGINE] [DEPS <targets>...])
# One GoogleTest program for the library of <folder> from tests/<folder>/**/*_test.cpp, or from the test
# folders given (relative to tests/, as the library's sources are to the repository root), leaving out the
# EXCLUDE folders. The folder may be nested: "engine/math" makes zr5_engine_math_tests linking
# zr5::engine_math. It links the test-support library (tests/support/) and DEPS. With ENGINE_TYPES_AT_START
# the program registers the engine's types before its cases run, as the application's boot does.
# After each case the program resets the engine (engine::Engine::Reset, which also resets every run-wide
# static that registered a reset listener), so each case starts from a clean slate; WITHOUT_ENGINE is for
# a library below the engine object (engine/math), which has nothing to reset.
# ctest runs each case in a process of its own (gtest_discover_tests), and each program whole once more
# (<program>.whole), twice and shuffled, so that state one case leaves behind for another shows too.
function(zr5_test_suite folder)
  cmake_parse_arguments(ARG "ENGINE_TYPES_AT_START;WITHOUT_ENGINE" "" "FOLDERS;EXCLUDE;DEPS" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS ${folder})
  endif()
  set(sources)
  foreach(test_folder ${ARG_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${test_folder}/*_test.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(test_folder ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${test_folder}/")
  endforeach()
  if(NOT sources OR NOT TARGET zr5_${name})
    return()
  endif()
  if(ARG_ENGINE_TYPES_AT_START)
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/support/engine_types_at_start.cpp)
    list(APPEND ARG_DEPS zr5::engine_startup)
  endif()
  if(NOT ARG_WITHOUT_ENGINE)
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/support/engine_reset_after_each_test.cpp)
    list(APPEND ARG_DEPS zr5::engine_core)
  endif()
  add_executable(zr5_${name}_tests ${sources})
  target_link_libraries(zr5_${name}_tests PRIVATE zr5::${name} ${ARG_DEPS} zr5_test_support GTest::gmock
    GTest::gtest_main)
  target_include_directories(zr5_${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(zr5_${name}_tests PRIVATE
    ZR5_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZR5_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(zr5_${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
  # Seed 0 is a new order every run; the program prints its seed ("Randomizing tests' orders with a seed
  # of N"), so a failing order runs again with --gtest_random_seed=N.
  add_test(NAME zr5_${name}_tests.whole
    COMMAND zr5_${name}_tests --gtest_repeat=2 --gtest_shuffle --gtest_random_seed=0)
  set_tests_properties(zr5_${name}_tests.whole PROPERTIES TIMEOUT 900)
endfunction()
