# Every dependency comes from Debian packages (tools/install-deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# The reference Ogg Vorbis decoder (vorbisfile over libvorbis and libogg) reads audio clips; the tests
# write their hostile streams' pages with libogg.
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
# FreeType reads the fonts' metrics; libpng and libjpeg-turbo decode textures.
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)
# zlib (libpng's own) for the bundles' CRC-32.
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Boost REQUIRED)
# libprotobuf for the scripts' codecs; protoc makes the test fixtures.
find_package(Protobuf REQUIRED)
# RE2 for the tag patterns of player texts: linear time on any input, no stack growth. GB2312 conversion
# is the C library's iconv, which needs nothing more.
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)

# The Lua C modules are plain shared libraries without a Lua of their own: they bind to LuaJIT's symbols.
foreach(module cjson lpeg socket)
  find_library(LUA_${module}_LIB NAMES lua5.1-${module} REQUIRED)
endforeach()
add_library(zr5_lua_modules INTERFACE)
target_link_libraries(zr5_lua_modules INTERFACE ${LUA_cjson_LIB} ${LUA_lpeg_LIB} ${LUA_socket_LIB})

find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIB NAMES stb REQUIRED)
add_library(zr5_stb INTERFACE)
target_include_directories(zr5_stb INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(zr5_stb INTERFACE ${STB_LIB})

if(ZR5_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ZR5_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
