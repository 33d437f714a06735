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

# zr5_test_suite(<folder>)
# One GoogleTest program per subsystem folder from tests/<folder>/**/*_test.cpp. Each test case runs in a
# process of its own (gtest_discover_tests), so the run-wide singletons and statics start fresh every time.
function(zr5_test_suite folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  if(NOT sources OR NOT TARGET zr5_${folder})
    return()
  endif()
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  add_executable(zr5_${folder}_tests ${sources} ${support})
  target_link_libraries(zr5_${folder}_tests PRIVATE zr5::${folder} GTest::gmock GTest::gtest_main)
  target_include_directories(zr5_${folder}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(zr5_${folder}_tests PRIVATE
    ZR5_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZR5_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(zr5_${folder}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()
