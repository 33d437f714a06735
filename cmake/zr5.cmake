# zr5_library(<folder> [DEPS <targets>...])
# A static library zr5_<folder> from every .cpp below the folder (subfolders included, except those with a
# CMakeLists.txt of their own). Headers are included by their path from the repository root:
# #include "engine/core/scene_object.h".
function(zr5_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A subfolder with a CMakeLists.txt of its own is a library of its own.
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list_file ${nested})
    get_filename_component(nested_dir ${list_file} DIRECTORY)
    foreach(source ${sources})
      string(FIND "${source}" "${nested_dir}/" at)
      if(at EQUAL 0)
        list(REMOVE_ITEM sources ${source})
      endif()
    endforeach()
  endforeach()
  if(sources)
    add_library(zr5_${folder} STATIC ${sources})
    target_include_directories(zr5_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(zr5_${folder} PUBLIC ${ARG_DEPS})
  else()
    # Headers only, so far.
    add_library(zr5_${folder} INTERFACE)
    target_include_directories(zr5_${folder} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(zr5_${folder} INTERFACE ${ARG_DEPS})
  endif()
  add_library(zr5::${folder} ALIAS zr5_${folder})
endfunction()

# zr5_test_suite(<folder> [ENGINE_TYPES_AT_START] [DEPS <targets>...])
# One GoogleTest program from tests/<folder>/**/*_test.cpp, linking the folder's library, the test-support
# library (tests/support/) and DEPS. The folder may be nested: "engine/math" makes zr5_engine_math_tests
# linking zr5::engine_math. With ENGINE_TYPES_AT_START the program registers the engine's types before its
# cases run, as the application's boot does. Each test case runs in a process of its own
# (gtest_discover_tests), so the run-wide singletons and statics start fresh every time.
function(zr5_test_suite folder)
  cmake_parse_arguments(ARG "ENGINE_TYPES_AT_START" "" "DEPS" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  if(NOT sources OR NOT TARGET zr5_${name})
    return()
  endif()
  if(ARG_ENGINE_TYPES_AT_START)
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/support/engine_types_at_start.cpp)
  endif()
  add_executable(zr5_${name}_tests ${sources})
  target_link_libraries(zr5_${name}_tests PRIVATE zr5::${name} ${ARG_DEPS} zr5_test_support GTest::gmock
    GTest::gtest_main)
  target_include_directories(zr5_${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(zr5_${name}_tests PRIVATE
    ZR5_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZR5_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(zr5_${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()
