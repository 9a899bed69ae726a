# The updater's parsers of outside input, compiled straight from their sources: the fuzz build
# has no Qt, and these files need none. Their libraries (libsodium, OpenSSL's libcrypto,
# libcurl) are the system's, not instrumented.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZARNX_FUZZ_SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(ZARNX_FUZZ_CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)

# zarnx_fuzz_updater_inputs(EXE NAME): the sources the updater's fuzz target NAME reads with.
function(zarnx_fuzz_updater_inputs target name)
  if(name STREQUAL updater_record_fuzz)
    set(sources version_record.cpp)
  elseif(name STREQUAL updater_manifest_fuzz)
    set(sources version_record.cpp manifest.cpp trust.cpp digest.cpp signature.cpp)
  elseif(name STREQUAL updater_statement_fuzz)
    set(sources version_record.cpp manifest.cpp statement.cpp statement_trust.cpp digest.cpp
                signature.cpp)
  elseif(name STREQUAL updater_settings_fuzz)
    set(sources ini_text.cpp settings.cpp signature.cpp http_transfer.cpp manifest.cpp digest.cpp
                version_record.cpp)
  else()
    message(FATAL_ERROR "fuzz/updater.cmake does not know the sources of ${name}")
  endif()
  # The system pieces among them (hash, signature, transfer) have their Linux side beside them.
  foreach(piece IN ITEMS digest signature http_transfer)
    if(${piece}.cpp IN_LIST sources)
      list(APPEND sources posix/${piece}.cpp)
    endif()
  endforeach()
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/updater/core/)
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/updater)
  target_link_libraries(${target} PRIVATE PkgConfig::ZARNX_FUZZ_SODIUM PkgConfig::ZARNX_FUZZ_CURL
                        OpenSSL::Crypto)
endfunction()
