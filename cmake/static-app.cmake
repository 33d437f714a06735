# The zr5 executable links the libraries below from their static archives, and the C++ runtime statically:
# every shared library costs each start its mapping, page faults, relocations and constructors in the
# dynamic loader (3.4-4.9 ms of a warm start to Main for these). The test and benchmark programs keep the
# shared libraries, and so do the sanitizer and fuzzing builds, whose runtimes replace the allocator and
# the C++ runtime's entry points. libcurl, OpenSSL, zlib, zstd and brotli stay shared everywhere: libcurl's
# own libraries load them anyway, and a static copy beside the shared one would be a second copy.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR ZR5_FUZZ)
  set(zr5_static_app_default OFF)
else()
  set(zr5_static_app_default ON)
endif()
option(ZR5_STATIC_APP "Link the zr5 executable against the static archives of its libraries"
       ${zr5_static_app_default})

set(zr5_archives /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})

# archive_<name>: the static form of a library target, with the target's headers and definitions.
function(zr5_archive name shared)
  add_library(archive_${name} INTERFACE)
  foreach(item ${shared})
    target_include_directories(archive_${name} SYSTEM INTERFACE
      $<TARGET_PROPERTY:${item},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(archive_${name} INTERFACE $<TARGET_PROPERTY:${item},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  target_link_libraries(archive_${name} INTERFACE ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ZR5_ARCHIVES "${shared}=archive_${name}")
endfunction()

if(ZR5_STATIC_APP)
  # libfmt has no static archive: its compiled part is built here from its own header.
  add_library(archive_fmt_code STATIC ${PROJECT_SOURCE_DIR}/app/fmt_library.cpp)
  target_include_directories(archive_fmt_code SYSTEM PRIVATE $<TARGET_PROPERTY:fmt::fmt,INTERFACE_INCLUDE_DIRECTORIES>)
  zr5_archive(fmt fmt::fmt archive_fmt_code)
  zr5_archive(re2 PkgConfig::RE2 ${zr5_archives}/libre2.a Threads::Threads)
  zr5_archive(protobuf protobuf::libprotobuf ${zr5_archives}/libprotobuf.a ZLIB::ZLIB Threads::Threads)
  zr5_archive(luajit PkgConfig::LUAJIT ${zr5_archives}/libluajit-5.1.a ${CMAKE_DL_LIBS} m)
  # The Lua C modules bind to the Lua API of the LuaJIT above, linked once into the program.
  zr5_archive(lua_modules zr5_lua_modules ${zr5_archives}/liblua5.1-cjson.a ${zr5_archives}/liblua5.1-lpeg.a
              ${zr5_archives}/liblua5.1-socket.a archive_luajit)
  zr5_archive(vorbisfile PkgConfig::VORBISFILE ${zr5_archives}/libvorbisfile.a ${zr5_archives}/libvorbis.a
              ${zr5_archives}/libogg.a m)
  zr5_archive(png PNG::PNG ${zr5_archives}/libpng16.a ZLIB::ZLIB m)
  zr5_archive(jpeg JPEG::JPEG ${zr5_archives}/libjpeg.a)
  pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
  zr5_archive(freetype Freetype::Freetype ${zr5_archives}/libfreetype.a archive_png PkgConfig::BROTLIDEC)
endif()

# zr5_link_static_archives(<executable>): links the executable against the archives above instead of the
# shared libraries that the zr5 libraries it links name. The choice is made per program when it is linked,
# so every other program linking the same zr5 libraries keeps the shared ones.
function(zr5_link_static_archives executable)
  if(NOT ZR5_STATIC_APP)
    return()
  endif()
  set_property(TARGET ${executable} PROPERTY ZR5_STATIC_ARCHIVES ON)
  target_link_options(${executable} PRIVATE -static-libstdc++ -static-libgcc)
  get_property(pairs GLOBAL PROPERTY ZR5_ARCHIVES)
  zr5_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT target MATCHES "^zr5_" OR NOT type MATCHES "^(STATIC|INTERFACE)_LIBRARY$")
      continue()
    endif()
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    set(changed)
    foreach(link ${links})
      foreach(pair ${pairs})
        string(REPLACE "=" ";" pair "${pair}")
        list(GET pair 0 shared)
        list(GET pair 1 archive)
        set(choice "$<IF:$<BOOL:$<TARGET_PROPERTY:ZR5_STATIC_ARCHIVES>>,${archive},${shared}>")
        if(link STREQUAL shared)
          set(link "${choice}")
        elseif(link STREQUAL "$<LINK_ONLY:${shared}>")
          set(link "$<LINK_ONLY:${choice}>")
        endif()
      endforeach()
      list(APPEND changed "${link}")
    endforeach()
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${changed}")
  endforeach()
endfunction()
