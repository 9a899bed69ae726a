# The level viewer's frame timing is a whole-program run: ./run bench starts it like the other
# zarn_bench_* programs.
if(TARGET zarnx-viewer)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zarn_bench_viewer
       CONTENT "#!/bin/sh\nexec bash ${CMAKE_CURRENT_SOURCE_DIR}/viewer_frame.sh $<TARGET_FILE:zarnx-viewer>\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
