# Runefold's atlas mode: packing and rendering about 450 glyphs (printable ASCII, Latin-1,
# Cyrillic) at 32 pixels into 1024 x 1024 pages, and their distance fields, beside stb_truetype
# (Debian libstb-dev) doing the same work where it is installed.
if(TARGET runefold_atlas)
  add_executable(zarn_bench_atlas ${CMAKE_CURRENT_LIST_DIR}/atlas_bench.cpp)
  target_link_libraries(zarn_bench_atlas PRIVATE runefold_atlas benchmark::benchmark zarn_warnings)
  find_path(ZARN_STB_INCLUDE stb/stb_truetype.h)
  find_library(ZARN_STB_LIBRARY stb)
  if(ZARN_STB_INCLUDE AND ZARN_STB_LIBRARY)
    target_include_directories(zarn_bench_atlas SYSTEM PRIVATE ${ZARN_STB_INCLUDE})
    target_link_libraries(zarn_bench_atlas PRIVATE ${ZARN_STB_LIBRARY})
    target_compile_definitions(zarn_bench_atlas PRIVATE ZARN_HAVE_STB=1)
  endif()
endif()
