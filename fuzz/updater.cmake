# The updater's parsers of outside input, compiled straight from their sources: the fuzz build
# has no Qt, and these files need none. Their libraries (libsodium, OpenSSL's libcrypto,
# libcurl) are the system's, not instrumented.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZARNX_FUZZ_SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(ZARNX_FUZZ_CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)

function(zarnx_fuzz_updater_sources target)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/updater/core/)
  target_sources(${target} PRIVATE ${ARGN})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/updater)
  target_link_libraries(${target} PRIVATE PkgConfig::ZARNX_FUZZ_SODIUM PkgConfig::ZARNX_FUZZ_CURL
                        OpenSSL::Crypto)
endfunction()

zarnx_fuzz_updater_sources(updater_record_fuzz version_record.cpp)
zarnx_fuzz_updater_sources(updater_manifest_fuzz version_record.cpp manifest.cpp trust.cpp digest.cpp
                           signature.cpp)
zarnx_fuzz_updater_sources(updater_settings_fuzz ini_text.cpp settings.cpp signature.cpp
                           http_transfer.cpp)
