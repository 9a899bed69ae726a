# Runs zarnx-sign as a maker would: key pair, record, signed statement, key rotation, and what
# it must refuse.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run expect_ok)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}${err}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "accepted what it should refuse: ${ARGN}\n${out}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
  set(last_error "${err}" PARENT_SCOPE)
endfunction()

function(public_key_line file out_var)
  run(TRUE ${TOOL} pubkey ${file})
  string(STRIP "${last_output}" line)
  set(${out_var} "${line}" PARENT_SCOPE)
endfunction()

# keygen: the secret key for its owner only, and the tool says so; pubkey prints the same line.
run(TRUE ${TOOL} keygen maker.key)
string(STRIP "${last_output}" keygen_line)
if(NOT keygen_line MATCHES "^PublicKey=[A-Za-z0-9+/]+=$")
  message(FATAL_ERROR "keygen printed no public key: ${last_output}")
endif()
if(NOT last_error MATCHES "readable and writable by you only")
  message(FATAL_ERROR "keygen does not say who may read the key: ${last_error}")
endif()
file(READ ${WORK_DIR}/maker.key ignored HEX)
execute_process(COMMAND stat -c %a ${WORK_DIR}/maker.key OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT mode STREQUAL "600")
  message(FATAL_ERROR "the secret key file has mode ${mode}")
endif()
public_key_line(maker.key maker_line)
if(NOT maker_line STREQUAL keygen_line)
  message(FATAL_ERROR "pubkey printed ${maker_line}, keygen ${keygen_line}")
endif()
run(FALSE ${TOOL} keygen maker.key)  # an existing key is never overwritten

# record: refuses what every updater would refuse.
file(WRITE ${WORK_DIR}/setup.exe "engine setup")
run(TRUE ${TOOL} record ZARNX_VERSION.txt 1.5 https://updates.example/setup.exe setup.exe)
file(SIZE ${WORK_DIR}/ZARNX_VERSION.txt record_size)
if(NOT record_size EQUAL 264)
  message(FATAL_ERROR "the record has ${record_size} bytes")
endif()
foreach(refused
    "1.5;http://updates.example/setup.exe"       # plain http off this computer
    "1.5;ftp://updates.example/setup.exe"
    "1.5;https://updates.example/C:setup.exe"    # a drive in the name
    "1.5;https://updates.example/ZarnXUpdateManager.ini"
    "inf;https://updates.example/setup.exe"
    "nan;https://updates.example/setup.exe"
    "0;https://updates.example/setup.exe"
    "-2;https://updates.example/setup.exe"
    "1.5x;https://updates.example/setup.exe")
  list(GET refused 0 version)
  list(GET refused 1 url)
  run(FALSE ${TOOL} record bad.txt ${version} ${url} setup.exe)
endforeach()

# manifest and verify, with the line keygen printed.
run(TRUE ${TOOL} manifest ZARNX_VERSION.txt setup.exe --key maker.key --serial 5 --expires-in 7)
file(READ ${WORK_DIR}/ZARNX_VERSION.txt.manifest manifest)
if(NOT manifest MATCHES "^ZarnX update manifest 1\nserial 5\n")
  message(FATAL_ERROR "unexpected statement:\n${manifest}")
endif()
run(TRUE ${TOOL} verify ${maker_line} ZARNX_VERSION.txt setup.exe)
file(WRITE ${WORK_DIR}/setup.exe "engine setuq")
run(FALSE ${TOOL} verify ${maker_line} ZARNX_VERSION.txt setup.exe)
file(WRITE ${WORK_DIR}/setup.exe "engine setup")

# A key that others may read is refused, like ssh does.
file(COPY_FILE ${WORK_DIR}/maker.key ${WORK_DIR}/loose.key)
file(CHMOD ${WORK_DIR}/loose.key PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
run(FALSE ${TOOL} manifest ZARNX_VERSION.txt setup.exe --key loose.key)
run(FALSE ${TOOL} pubkey loose.key)

# Rotation: the old key endorses the new one; a statement signed by the new key with that
# endorsement passes for updaters that trust only the old key, and fails without it.
run(TRUE ${TOOL} keygen next.key)
public_key_line(next.key next_line)
run(TRUE ${TOOL} endorse maker.key ${next_line} next.endorsement)
run(TRUE ${TOOL} manifest ZARNX_VERSION.txt setup.exe --key next.key --endorsement next.endorsement)
run(TRUE ${TOOL} verify ${maker_line} ZARNX_VERSION.txt setup.exe)
run(TRUE ${TOOL} manifest ZARNX_VERSION.txt setup.exe --key next.key)
run(FALSE ${TOOL} verify ${maker_line} ZARNX_VERSION.txt setup.exe)
# An endorsement made by a key the updater does not trust counts for nothing.
run(TRUE ${TOOL} keygen stranger.key)
run(TRUE ${TOOL} endorse stranger.key ${next_line} stranger.endorsement)
run(TRUE ${TOOL} manifest ZARNX_VERSION.txt setup.exe --key next.key --endorsement stranger.endorsement)
run(FALSE ${TOOL} verify ${maker_line} ZARNX_VERSION.txt setup.exe)
