# Model loaders against Assimp on the same real files. A missing peer drops only its rows.
set(zarn_models_bench_libs "")
set(zarn_models_bench_defines "")
find_package(assimp QUIET)
if(assimp_FOUND)
  list(APPEND zarn_models_bench_libs assimp::assimp)
  list(APPEND zarn_models_bench_defines ZARN_BENCH_ASSIMP=1)
endif()
zarn_add_bench(zarn_bench_models SOURCES models_bench.cpp
  LIBS ${zarn_models_bench_libs} DEFINES ${zarn_models_bench_defines})
