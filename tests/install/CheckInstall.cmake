# Installs the build into PREFIX (a folder with a blank in its name) and
# checks the program folder: every program and plugin in place, the desktop
# entry naming the installed program, and no shared library left unresolved
# for the installed programs and modules.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

set(expected zavuzada zavuzada-generator plugins/sample_plugin.so plugins/sample_script.php
    sdk/zavuzada_plugin.h docs/README.md share/applications/zavuzada.desktop)
# Programs that exist in this build must be installed too.
foreach(built bin/zavuzada-server bin/zavuzada-php.so)
    if(EXISTS "${BUILD_DIR}/${built}")
        get_filename_component(name "${built}" NAME)
        list(APPEND expected ${name})
    endif()
endforeach()

set(problems "")
foreach(file ${expected})
    if(NOT EXISTS "${PREFIX}/${file}")
        string(APPEND problems "missing: ${file}\n")
    endif()
endforeach()
if(NOT IS_DIRECTORY "${PREFIX}/php")
    string(APPEND problems "missing folder: php/\n")
endif()

file(READ "${PREFIX}/share/applications/zavuzada.desktop" desktop)
if(NOT desktop MATCHES "\nExec=\"${PREFIX}/zavuzada\"\n")
    string(APPEND problems "the desktop entry does not start ${PREFIX}/zavuzada:\n${desktop}\n")
endif()

file(GLOB binaries "${PREFIX}/zavuzada*" "${PREFIX}/plugins/*.so")
foreach(binary ${binaries})
    execute_process(COMMAND ldd "${binary}" OUTPUT_VARIABLE libs ERROR_VARIABLE libs)
    if(libs MATCHES "not found")
        string(APPEND problems "unresolved libraries of ${binary}:\n${libs}\n")
    endif()
endforeach()

# Every job starts a generator child: it loads what the job needs (the PHP
# runtime for a script) and nothing of the database client.
execute_process(COMMAND ldd "${PREFIX}/zavuzada-generator" OUTPUT_VARIABLE libs ERROR_VARIABLE libs)
if(libs MATCHES "libfbclient|libphp")
    string(APPEND problems "the generator child links more than it needs:\n${libs}\n")
endif()

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
