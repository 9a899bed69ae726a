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

# The root endorses a release key and a freshness key; a release is signed; verify, with the
# settings' key line quoted or pasted bare, gives the updater's verdict.
run(TRUE ${TOOL} keygen release.key)
public_key_line(release.key release_line)
run(TRUE ${TOOL} keygen fresh.key)
public_key_line(fresh.key fresh_line)
run(TRUE ${TOOL} keys keys.txt --root maker.key --release ${release_line} --freshness ${fresh_line})
run(TRUE ${TOOL} release ZARNX_VERSION.txt setup.exe --keys keys.txt --key release.key --freshness-key fresh.key)
file(READ ${WORK_DIR}/ZARNX_VERSION.txt.statement statement)
if(NOT statement MATCHES "^ZarnX update statement 2\nkeys-serial 1\nkey release .*release-serial 1\n")
  message(FATAL_ERROR "unexpected statement:\n${statement}")
endif()
run(TRUE ${TOOL} verify ${maker_line} ZARNX_VERSION.txt setup.exe)
if(NOT last_output MATCHES "good: ")
  message(FATAL_ERROR "verify did not say good: ${last_output}")
endif()
string(REPLACE "PublicKey=" "" maker_bare "${maker_line}")
string(REPLACE "PublicKey=" "" fresh_bare "${fresh_line}")
run(TRUE ${TOOL} verify "PublicKey=${fresh_bare}, ${maker_bare}" ZARNX_VERSION.txt setup.exe)
run(TRUE ${TOOL} verify "PublicKey=${fresh_bare}," ${maker_bare} ZARNX_VERSION.txt setup.exe)
run(FALSE ${TOOL} verify ${release_line} ZARNX_VERSION.txt setup.exe)  # not a root key
if(NOT last_output MATCHES "BAD: UPDATE NOT TRUSTED: ")
  message(FATAL_ERROR "verify did not give the updater's state: ${last_output}")
endif()
run(FALSE ${TOOL} verify "${maker_line}" ZARNX_VERSION.txt setup.exe --threshold 2)
file(WRITE ${WORK_DIR}/setup.exe "engine setuq")
run(FALSE ${TOOL} verify ${maker_line} ZARNX_VERSION.txt setup.exe)
file(WRITE ${WORK_DIR}/setup.exe "engine setup")

# The serial is kept by the tool: the next release takes the published one plus one; a lower or
# equal one is refused, also when the published statement is read from an address or a file.
run(TRUE ${TOOL} release ZARNX_VERSION.txt setup.exe --keys keys.txt --key release.key --freshness-key fresh.key)
file(READ ${WORK_DIR}/ZARNX_VERSION.txt.statement statement)
if(NOT statement MATCHES "release-serial 2\n")
  message(FATAL_ERROR "the serial did not grow by one:\n${statement}")
endif()
foreach(serial 1 2)
  run(FALSE ${TOOL} release ZARNX_VERSION.txt setup.exe --keys keys.txt --key release.key --freshness-key fresh.key --serial ${serial})
endforeach()
run(TRUE ${TOOL} release ZARNX_VERSION.txt setup.exe --keys keys.txt --key release.key --freshness-key fresh.key --serial 50)
file(RENAME ${WORK_DIR}/ZARNX_VERSION.txt.statement ${WORK_DIR}/published.statement)
foreach(serial 40 50)
  run(FALSE ${TOOL} release ZARNX_VERSION.txt setup.exe --keys keys.txt --key release.key --freshness-key fresh.key --serial ${serial} --published published.statement)
endforeach()
run(TRUE ${TOOL} release ZARNX_VERSION.txt setup.exe --keys keys.txt --key release.key --freshness-key fresh.key --published published.statement)
file(READ ${WORK_DIR}/ZARNX_VERSION.txt.statement statement)
if(NOT statement MATCHES "release-serial 51\n")
  message(FATAL_ERROR "the serial did not follow the published one:\n${statement}")
endif()
# Roles: the freshness key cannot sign a release, a key the root did not endorse cannot either.
run(FALSE ${TOOL} release ZARNX_VERSION.txt setup.exe --keys keys.txt --key fresh.key --freshness-key fresh.key)
run(FALSE ${TOOL} release ZARNX_VERSION.txt setup.exe --keys keys.txt --key maker.key --freshness-key fresh.key)

# Expiry: 7 days unless said; more than 30 only with --insist and only as far as the root allows.
run(TRUE ${TOOL} refresh ZARNX_VERSION.txt --key fresh.key)
run(FALSE ${TOOL} refresh ZARNX_VERSION.txt --key release.key)
run(FALSE ${TOOL} refresh ZARNX_VERSION.txt --key fresh.key --expires-in 31)
run(FALSE ${TOOL} refresh ZARNX_VERSION.txt --key fresh.key --expires-in 31 --insist)
run(FALSE ${TOOL} keys keys.txt --root maker.key --release ${release_line} --freshness ${fresh_line} --max-expiry-days 60)
run(TRUE ${TOOL} keys keys.txt --root maker.key --release ${release_line} --freshness ${fresh_line} --max-expiry-days 60 --insist)
run(TRUE ${TOOL} release ZARNX_VERSION.txt setup.exe --keys keys.txt --key release.key --freshness-key fresh.key --expires-in 45 --insist)
run(TRUE ${TOOL} verify ${maker_line} ZARNX_VERSION.txt setup.exe)
# A keys serial that is not higher than the keys file's is refused.
run(FALSE ${TOOL} keys keys.txt --root maker.key --release ${release_line} --freshness ${fresh_line} --serial 2)

# --signed-at: a past signing time is written as given (and the expiry counted from it), so a
# statement can be made again byte for byte; what is not a past UTC time is refused, and so is
# a time before the published statement's.
foreach(folder dated dated-again)
  file(MAKE_DIRECTORY ${WORK_DIR}/${folder})
  file(COPY ${WORK_DIR}/ZARNX_VERSION.txt ${WORK_DIR}/setup.exe DESTINATION ${WORK_DIR}/${folder})
  run(TRUE ${TOOL} release ${folder}/ZARNX_VERSION.txt ${folder}/setup.exe --keys keys.txt
      --key release.key --freshness-key fresh.key --serial 9 --signed-at 2020-01-01T00:00:00Z)
  if(NOT last_error MATCHES "expired on 2020-01-08T00:00:00Z")
    message(FATAL_ERROR "no warning that the statement has expired: ${last_error}")
  endif()
endforeach()
file(READ ${WORK_DIR}/dated/ZARNX_VERSION.txt.statement dated)
file(READ ${WORK_DIR}/dated-again/ZARNX_VERSION.txt.statement dated_again)
if(NOT dated MATCHES "\nsigned 2020-01-01T00:00:00Z\nexpires 2020-01-08T00:00:00Z\n")
  message(FATAL_ERROR "the statement does not carry the given signing time:\n${dated}")
endif()
if(NOT dated STREQUAL dated_again)
  message(FATAL_ERROR "the same release signed at the same time differs:\n${dated}\n${dated_again}")
endif()
run(FALSE ${TOOL} verify ${maker_line} dated/ZARNX_VERSION.txt dated/setup.exe)
if(NOT last_output MATCHES "BAD: UPDATE RECORD EXPIRED: ")
  message(FATAL_ERROR "verify did not find the dated statement expired: ${last_output}")
endif()
string(TIMESTAMP next_year "%Y" UTC)
math(EXPR next_year "${next_year} + 1")
foreach(when "2019-12-31T23:59:59Z" "2020-01-01 00:00:00" "2020-01-01T00:00:00" "2020-02-30T00:00:00Z"
        "1999-12-31T23:59:59Z" "${next_year}-01-01T00:00:00Z" "yesterday" "")
  run(FALSE ${TOOL} release dated/ZARNX_VERSION.txt dated/setup.exe --keys keys.txt
      --key release.key --freshness-key fresh.key --signed-at "${when}")
  run(FALSE ${TOOL} refresh dated/ZARNX_VERSION.txt --key fresh.key --signed-at "${when}")
endforeach()
run(TRUE ${TOOL} refresh dated/ZARNX_VERSION.txt --key fresh.key)
run(TRUE ${TOOL} verify ${maker_line} dated/ZARNX_VERSION.txt dated/setup.exe)

# The statement of the earlier kind, for updaters of that kind: its serial only grows, its expiry
# stays within 30 days unless insisted on.
run(TRUE ${TOOL} manifest ZARNX_VERSION.txt setup.exe --key maker.key --serial 5 --expires-in 7)
file(READ ${WORK_DIR}/ZARNX_VERSION.txt.manifest manifest)
if(NOT manifest MATCHES "^ZarnX update manifest 1\nserial 5\n")
  message(FATAL_ERROR "unexpected statement:\n${manifest}")
endif()
run(FALSE ${TOOL} manifest ZARNX_VERSION.txt setup.exe --key maker.key --serial 4)
run(FALSE ${TOOL} manifest ZARNX_VERSION.txt setup.exe --key maker.key --serial 5)
run(FALSE ${TOOL} manifest ZARNX_VERSION.txt setup.exe --key maker.key --expires-in 60)
run(TRUE ${TOOL} manifest ZARNX_VERSION.txt setup.exe --key maker.key --expires-in 60 --insist)

# A key that others may read is refused, like ssh does.
file(COPY_FILE ${WORK_DIR}/maker.key ${WORK_DIR}/loose.key)
file(CHMOD ${WORK_DIR}/loose.key PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
run(FALSE ${TOOL} manifest ZARNX_VERSION.txt setup.exe --key loose.key)
run(FALSE ${TOOL} keys keys.txt --root loose.key --release ${release_line} --freshness ${fresh_line})
run(FALSE ${TOOL} pubkey loose.key)

# A refresh of the earlier kind's statement with the freshness key warns while no root key has
# endorsed that key for the updaters of the earlier kind, and not once it has.
run(TRUE ${TOOL} refresh ZARNX_VERSION.txt --key fresh.key)
if(NOT last_error MATCHES "updaters of the earlier kind will refuse it")
  message(FATAL_ERROR "no warning about the missing endorsement: ${last_error}")
endif()
run(TRUE ${TOOL} endorse maker.key ${fresh_line} fresh.endorsement)
run(TRUE ${TOOL} refresh ZARNX_VERSION.txt --key fresh.key --legacy-endorsement fresh.endorsement)
if(last_error MATCHES "warning")
  message(FATAL_ERROR "a warning despite the endorsement: ${last_error}")
endif()
file(READ ${WORK_DIR}/ZARNX_VERSION.txt.manifest manifest)
if(NOT manifest MATCHES "\nendorse ")
  message(FATAL_ERROR "the refreshed statement of the earlier kind carries no endorsement:\n${manifest}")
endif()
