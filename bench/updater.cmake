# The updater's download code against `curl -o` on the same loopback server, same run.
if(TARGET zarnx_update_core)
  find_program(ZARNX_CURL_PROGRAM curl)
  # The digests compared beside the download come straight from the two libraries.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
  if(ZARNX_CURL_PROGRAM AND EXISTS /usr/bin/python3)
    zarn_add_bench(zarn_bench_updater SOURCES updater_bench.cpp
      LIBS zarnx_update_core PkgConfig::SODIUM OpenSSL::Crypto
      DEFINES ZARNX_CURL_PROGRAM="${ZARNX_CURL_PROGRAM}"
              ZARNX_PYTHON="/usr/bin/python3"
              ZARNX_TEST_SERVER_SCRIPT="${PROJECT_SOURCE_DIR}/tests/updater/loopback_server.py")
  endif()
endif()
