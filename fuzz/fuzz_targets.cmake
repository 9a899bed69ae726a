# The fuzz targets and what each one reads with; included by fuzz/ (the libFuzzer programs, clang)
# and by tests/fuzz/ (the same targets replaying their kept inputs in every test build).
#
# A library target links the static library. A program's target compiles that program's parser
# sources itself (the updater's list is in updater.cmake), because the fuzz build leaves the
# programs (and their widgets) out.
set(ZARN_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB ZARN_FUZZ_SOURCES CONFIGURE_DEPENDS ${ZARN_FUZZ_DIR}/*_fuzz.cpp)

function(zarn_fuzz_target_inputs exe name)
  # A target compiles another component's sources as that component does: one unit per file.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD OFF)
  if(name MATCHES "^updater_")
    include(${ZARN_FUZZ_DIR}/updater.cmake)
    zarnx_fuzz_updater_inputs(${exe} ${name})
  elseif(name STREQUAL kerning_fuzz)
    # The font atlas's kerning reader needs only its own two sources.
    target_sources(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/fonttool/atlas/font_kerning.cpp
                                  ${PROJECT_SOURCE_DIR}/fonttool/atlas/sfnt_reader.cpp)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/fonttool/atlas)
  elseif(name MATCHES "^runefold_")
    find_package(Qt6 REQUIRED COMPONENTS Core)
    target_sources(${exe} PRIVATE
      ${PROJECT_SOURCE_DIR}/fonttool/core/ansi_text.cpp
      ${PROJECT_SOURCE_DIR}/fonttool/core/file_paths.cpp
      ${PROJECT_SOURCE_DIR}/fonttool/core/ini_document.cpp
      ${PROJECT_SOURCE_DIR}/fonttool/core/ini_file.cpp
      ${PROJECT_SOURCE_DIR}/fonttool/core/number_text.cpp
      ${PROJECT_SOURCE_DIR}/fonttool/core/output_file_posix.cpp
      ${PROJECT_SOURCE_DIR}/fonttool/core/write_error.cpp)
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/fonttool/core)
    target_compile_definitions(${exe} PRIVATE QT_NO_KEYWORDS)
    # The program's portable core, built here with this build's flags when the programs are not.
    if(NOT TARGET runefold_portable)
      add_subdirectory(${PROJECT_SOURCE_DIR}/fonttool/portable ${CMAKE_BINARY_DIR}/fonttool/portable)
    endif()
    target_link_libraries(${exe} PRIVATE Qt6::Core runefold_portable)
  else()
    target_link_libraries(${exe} PRIVATE zarnmath_static)
    if(name STREQUAL q3bsp_fuzz)
      # The level queries it shares with the damaged-files test (a header of tests/support).
      target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    endif()
  endif()
endfunction()
