# Quake III levels: load time against Assimp's Q3BSP importer (reading the same map from a .pk3),
# visible-face walks along a camera path, ray and sphere traces per second.
find_package(assimp QUIET)
set(_level_libs zarn_test_support)
set(_level_defines "")
if(assimp_FOUND)
  list(APPEND _level_libs assimp::assimp)
  list(APPEND _level_defines ZARN_BENCH_HAVE_ASSIMP=1)
endif()
zarn_add_bench(zarn_bench_level SOURCES level_bench.cpp LIBS ${_level_libs} DEFINES ${_level_defines})
