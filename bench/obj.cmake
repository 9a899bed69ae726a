# The OBJ reader on generated files of three sizes against tinyobjloader and Assimp, with the
# allocator's memory kept mapped or fresh. A missing peer drops only its rows.
set(zarn_obj_bench_libs "")
set(zarn_obj_bench_defines "")
find_package(assimp QUIET)
if(assimp_FOUND)
  list(APPEND zarn_obj_bench_libs assimp::assimp)
  list(APPEND zarn_obj_bench_defines ZARN_BENCH_ASSIMP=1)
endif()
find_package(tinyobjloader QUIET)
if(tinyobjloader_FOUND)
  list(APPEND zarn_obj_bench_libs tinyobjloader::tinyobjloader)
  list(APPEND zarn_obj_bench_defines ZARN_BENCH_TINYOBJ=1)
endif()
zarn_add_bench(zarn_bench_obj SOURCES obj_bench.cpp
  LIBS ${zarn_obj_bench_libs} DEFINES ${zarn_obj_bench_defines})
