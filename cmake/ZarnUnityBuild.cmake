# Included once every target exists (the top-level CMakeLists.txt, on each of its paths).
#
# Targets that keep one compilation unit per file although the project batches its sources
# (ZARN_UNITY_BUILD): their files were written as separate units, with file-local helpers under
# the same short names, and they include few heavy headers, so batching them would save little.
function(zarn_one_unit_per_file)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
endfunction()

# The updater's core: its two signed formats and its settings each have their own line readers.
zarn_one_unit_per_file(zarnx_update_core)
# The Win32 driver of the DLL: one file per family, each with its own small vertex makers.
zarn_one_unit_per_file(zarn_wine_driver)
