# systemd-analyze verify on the unit of the extracted package (WORK/root of
# CheckDeb.cmake), inside that root so that ExecStart names the packaged
# server; the host's own units give the targets the unit is ordered against.
# Any warning fails. Exits 77 (skipped) without systemd-analyze.
find_program(analyze systemd-analyze)
if(NOT analyze)
    message("systemd-analyze is missing: the unit is not verified")
    cmake_language(EXIT 77)
endif()
set(root "${WORK}/root")
set(unit /lib/systemd/system/zavuzada-server.service)
if(NOT EXISTS "${root}${unit}")
    message(FATAL_ERROR "no ${root}${unit}: run the DebPackage test first")
endif()
# cp -n: the packaged unit stays; names like system-systemd\x2d...slice
# pass through untouched.
execute_process(COMMAND cp -an /lib/systemd/system/. "${root}/lib/systemd/system/"
                RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "copying the host's units failed:\n${out}")
endif()
# The reload sends SIGHUP with the system's kill, which the root lacks.
file(MAKE_DIRECTORY "${root}/bin")
execute_process(COMMAND cp -an /bin/kill "${root}/bin/kill" RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "copying the host's kill failed:\n${out}")
endif()
execute_process(COMMAND ${analyze} verify --root=${root} ${unit}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "systemd-analyze verify ${unit} (exit ${rc}):\n${out}")
endif()
message(STATUS "systemd-analyze verify: no remarks")
