# Builds the Debian packages of BUILD_DIR with cpack into WORK/out, extracts
# them with dpkg -x into WORK/root and checks them: the files of each package
# in their places, the systemd unit, the maintainer scripts, dependencies
# computed for the programs and none of Qt for the server, and lintian
# without a remark but the ones about /opt, which the add-on places use on
# purpose. WORK/out and WORK/root stay for the unit check (CheckUnit.cmake)
# and the life cycle test (PackageLifecycleTest.cpp).
cmake_policy(SET CMP0057 NEW)  # IN_LIST
foreach(tool cpack dpkg dpkg-deb lintian)
    find_program(${tool}_path ${tool})
    if(NOT ${tool}_path)
        message(FATAL_ERROR "${tool} is missing (scripts/install-deps.sh installs it)")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/root")
execute_process(COMMAND ${cpack_path} -G DEB -B "${WORK}/out" --config "${BUILD_DIR}/CPackConfig.cmake"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(server_deb "${WORK}/out/zavuzada-server_${VERSION}_amd64.deb")
set(window_deb "${WORK}/out/zavuzada_${VERSION}_amd64.deb")
set(debs "${server_deb}")
if(EXISTS "${BUILD_DIR}/bin/zavuzada")
    list(APPEND debs "${window_deb}")
endif()
foreach(deb ${debs})
    if(NOT rc EQUAL 0 OR NOT EXISTS "${deb}")
        message(FATAL_ERROR "cpack -G DEB did not make ${deb}:\n${out}")
    endif()
endforeach()

set(problems "")
# Every file of a package, as dpkg-deb lists it ("./opt/zavuzada/x").
function(package_files deb variable)
    execute_process(COMMAND ${dpkg-deb_path} --fsys-tarfile "${deb}" COMMAND tar -t
                    OUTPUT_VARIABLE listing)
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE "\n" ";" listing "${listing}")
    set(${variable} ${listing} PARENT_SCOPE)
endfunction()
function(control deb field variable)
    execute_process(COMMAND ${dpkg-deb_path} -f "${deb}" ${field} OUTPUT_VARIABLE value)
    string(STRIP "${value}" value)
    set(${variable} "${value}" PARENT_SCOPE)
endfunction()

# What each package holds: exactly these files (folders aside).
set(dir ./opt/zavuzada)
set(server_files
    ${dir}/zavuzada-server ${dir}/zavuzada-generator ${dir}/zavuzada-php.so ${dir}/folders.ini
    ${dir}/php/php.ini ${dir}/plugins/sample_plugin.so ${dir}/plugins/sample_script.php
    ${dir}/sdk/zavuzada_plugin.h ./lib/systemd/system/zavuzada-server.service
    ./usr/share/doc/zavuzada-server/copyright ./usr/share/doc/zavuzada-server/changelog.gz
    ./usr/share/doc/zavuzada-server/README.md ./usr/share/doc/zavuzada-server/install.md
    ./usr/share/doc/zavuzada-server/plugin-guide.md)
set(window_files
    ${dir}/zavuzada ./usr/share/applications/zavuzada.desktop
    ./usr/share/icons/hicolor/scalable/apps/zavuzada.svg ./usr/share/doc/zavuzada/copyright
    ./usr/share/doc/zavuzada/changelog.gz)
foreach(package server window)
    if(NOT "${${package}_deb}" IN_LIST debs)
        continue()
    endif()
    package_files("${${package}_deb}" listing)
    set(files "")
    foreach(entry ${listing})
        if(NOT entry MATCHES "/$")
            list(APPEND files "${entry}")
        endif()
    endforeach()
    list(SORT files)
    set(expected ${${package}_files})
    list(SORT expected)
    if(NOT files STREQUAL expected)
        string(APPEND problems "the ${package} package holds\n  ${files}\ninstead of\n  ${expected}\n")
    endif()
    execute_process(COMMAND ${dpkg_path} -x "${${package}_deb}" "${WORK}/root"
                    RESULT_VARIABLE rc ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "dpkg -x ${${package}_deb} failed:\n${out}")
    endif()
endforeach()

# The unit runs the packaged server in the package's places.
set(root "${WORK}/root")
file(READ "${root}/lib/systemd/system/zavuzada-server.service" unit)
foreach(line "ExecStart=/opt/zavuzada/zavuzada-server" "Type=notify" "User=zavuzada"
             "WorkingDirectory=/opt/zavuzada" "ReadWritePaths=/var/opt/zavuzada"
             "RestartPreventExitStatus=78"
             "Documentation=file:/usr/share/doc/zavuzada-server/install.md")
    if(NOT unit MATCHES "\n${line}\n")
        string(APPEND problems "the unit has no line ${line}\n")
    endif()
endforeach()
file(READ "${root}/opt/zavuzada/folders.ini" layout)
foreach(line "program=/opt/zavuzada/" "config=/etc/opt/zavuzada/" "data=/var/opt/zavuzada/")
    if(NOT layout MATCHES "\n${line}\n")
        string(APPEND problems "folders.ini has no line ${line}\n")
    endif()
endforeach()
file(READ_SYMLINK "${root}/opt/zavuzada/php/php.ini" link)
if(NOT link STREQUAL "/etc/opt/zavuzada/php.ini")
    string(APPEND problems "php/php.ini links to [${link}]\n")
endif()
if(EXISTS "${window_deb}")
    file(READ "${root}/usr/share/applications/zavuzada.desktop" desktop)
    if(NOT desktop MATCHES "\nExec=\"/opt/zavuzada/zavuzada\" --monitor\n")
        string(APPEND problems "the desktop entry does not start /opt/zavuzada/zavuzada --monitor\n")
    endif()
endif()

# Maintainer scripts: the server's parse; the window's package has none.
execute_process(COMMAND ${dpkg-deb_path} -e "${server_deb}" "${WORK}/control")
foreach(script postinst prerm postrm)
    execute_process(COMMAND sh -n "${WORK}/control/${script}" RESULT_VARIABLE rc ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        string(APPEND problems "${script} is missing or does not parse:\n${out}\n")
    endif()
endforeach()

# Dependencies: what the programs link, the service account's tool, no Qt for
# the server; the window on top of the server of the same version.
control("${server_deb}" Depends depends)
foreach(package adduser libfbclient2 libphp8.2-embed libcurl4 libsystemd0)
    if(NOT depends MATCHES "(^|, )${package}( |,|$)")
        string(APPEND problems "the server package does not depend on ${package}: ${depends}\n")
    endif()
endforeach()
if(depends MATCHES "[Qq][Tt]")
    string(APPEND problems "the server package depends on Qt: ${depends}\n")
endif()
if(EXISTS "${window_deb}")
    control("${window_deb}" Depends depends)
    foreach(package "zavuzada-server \\(= ${VERSION}\\)" libqt6widgets6)
        if(NOT depends MATCHES "(^|, )${package}")
            string(APPEND problems "the window package does not depend on ${package}: ${depends}\n")
        endif()
    endforeach()
endif()

# lintian: errors and warnings, but those of the /opt places.
execute_process(COMMAND ${lintian_path} --fail-on none --tag-display-limit 0 ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE remarks ERROR_VARIABLE remarks)
if(NOT rc EQUAL 0)
    string(APPEND problems "lintian failed (${rc}):\n${remarks}\n")
endif()
string(REPLACE "\n" ";" remarks "${remarks}")
foreach(remark ${remarks})
    if(remark MATCHES "^[EW]: " AND NOT remark MATCHES ": dir-or-file-in-(etc-)?opt ")
        string(APPEND problems "lintian: ${remark}\n")
    endif()
endforeach()

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
