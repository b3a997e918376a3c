# `cpack -G DEB` (from the build folder): two packages in the places the FHS
# gives add-on software (cmake/Install.cmake names them):
#
#   zavuzada-server  /opt/zavuzada: the headless server, the generator child,
#                    the PHP runtime, the sample plugins, the plugin header,
#                    folders.ini (pointing the programs at the places below)
#                    and php/php.ini, a link to /etc/opt/zavuzada/php.ini;
#                    the systemd unit; the documentation; maintainer scripts
#                    (packaging/debian) that make the service account,
#                    /etc/opt/zavuzada (config.ini, php.ini) and
#                    /var/opt/zavuzada (TMP/, RETRY/). No Qt.
#   zavuzada         the window program, its desktop entry and icon; on top of
#                    the server package.
#
# The run-time dependencies are read from the programs by dpkg-shlibdeps.
set(deb_doc /usr/share/doc)
set(server_doc ${deb_doc}/zavuzada-server)
set(window_doc ${deb_doc}/zavuzada)
set(ZAVUZADA_DIR ${ZAVUZADA_DEB_DIR})
set(ZAVUZADA_CONFIG_DIR ${ZAVUZADA_DEB_CONFIG_DIR})
set(ZAVUZADA_DATA_DIR ${ZAVUZADA_DEB_DATA_DIR})
set(ZAVUZADA_DOC_DIR ${server_doc})

# The files only the packages hold. Debian wants the changelog compressed at
# the highest level and without a time stamp.
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(staged ${PROJECT_BINARY_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/debian/changelog)
file(MAKE_DIRECTORY ${staged})
execute_process(COMMAND gzip -9nc ${packaging}/debian/changelog
                OUTPUT_FILE ${staged}/changelog.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip of packaging/debian/changelog failed")
endif()
configure_file(${packaging}/debian/folders.ini.in ${staged}/folders.ini @ONLY)

if(TARGET zavuzada-server)
    set(system EXCLUDE_FROM_ALL COMPONENT server_system)
    install(FILES ${staged}/folders.ini DESTINATION ${ZAVUZADA_DEB_DIR} ${system})
    install(CODE "
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}${ZAVUZADA_DEB_DIR}/php\")
        file(CREATE_LINK ${ZAVUZADA_DEB_CONFIG_DIR}/php.ini
             \"\$ENV{DESTDIR}${ZAVUZADA_DEB_DIR}/php/php.ini\" SYMBOLIC)
    " ${system})
    zz_install_configured(${packaging}/zavuzada-server.service.in
                          /lib/systemd/system/zavuzada-server.service ${system}
                          VARS "ZAVUZADA_DATA_DIR=${ZAVUZADA_DEB_DATA_DIR}"
                               "ZAVUZADA_CONFIG_DIR=${ZAVUZADA_DEB_CONFIG_DIR}"
                               "ZAVUZADA_DOC=${server_doc}/install.md")
    install(FILES ${packaging}/debian/copyright ${staged}/changelog.gz
            ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/install.md
            ${PROJECT_SOURCE_DIR}/docs/plugin-guide.md
            DESTINATION ${server_doc} ${system})
endif()
if(TARGET zavuzada)
    set(system EXCLUDE_FROM_ALL COMPONENT window_system)
    # The jobs are the service's, and its working data is not the operator's:
    # the menu opens the window as a monitor.
    zz_install_configured(${packaging}/zavuzada.desktop.in
                          /usr/share/applications/zavuzada.desktop ${system}
                          VARS "ZAVUZADA_ICON=zavuzada" "ZAVUZADA_WINDOW_ARGS= --monitor")
    install(FILES ${packaging}/zavuzada.svg
            DESTINATION /usr/share/icons/hicolor/scalable/apps ${system})
    install(FILES ${packaging}/debian/copyright ${staged}/changelog.gz
            DESTINATION ${window_doc} ${system})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zavuzada)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ZavuzaDa <pakiety@zavuzada.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${ZAVUZADA_DEB_DIR})
set(CPACK_INSTALL_PREFIX ${ZAVUZADA_DEB_DIR})
# Install with DESTDIR, so that the prefix seen by the install code (the
# unit's ExecStart, the desktop entry) is /opt/zavuzada and absolute
# destinations land in the package.
set(CPACK_SET_DESTDIR ON)

# One package per group of components.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL server server_system)
set(CPACK_COMPONENT_SERVER_GROUP server)
set(CPACK_COMPONENT_SERVER_SYSTEM_GROUP server)
if(TARGET zavuzada)
    list(APPEND CPACK_COMPONENTS_ALL window window_system)
    set(CPACK_COMPONENT_WINDOW_GROUP window)
    set(CPACK_COMPONENT_WINDOW_SYSTEM_GROUP window)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zavuzada-server)
set(CPACK_DEBIAN_SERVER_DESCRIPTION
    "Vantor document export server\n"
    "Generates the documents of the Vantor ERP queued in VEX_JOB with native or\n"
    "PHP plugins and delivers them by e-mail or FTP, as a systemd service.\n"
    "Holds the headless server zavuzada-server with its administration\n"
    "commands, the generator child, the PHP runtime and the sample plugins.")
string(JOIN "" CPACK_DEBIAN_SERVER_DESCRIPTION ${CPACK_DEBIAN_SERVER_DESCRIPTION})
# The maintainer scripts make the service account with adduser. The PHP
# module links libphp.so, a name the alternatives system points at
# libphp8.2.so; no shlibs entry covers it, so the package is named here.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser, libphp8.2-embed")
foreach(script postinst prerm postrm)
    configure_file(${packaging}/debian/${script}.in ${staged}/debian/${script} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    list(APPEND CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${staged}/debian/${script})
endforeach()

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME zavuzada)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_WINDOW_DESCRIPTION
    "Vantor document export server with its window\n"
    "The main window over the export server of zavuzada-server: the jobs by\n"
    "state, the event log and the settings dialog for the connection, the\n"
    "routing modules and the global mail account.")
string(JOIN "" CPACK_DEBIAN_WINDOW_DESCRIPTION ${CPACK_DEBIAN_WINDOW_DESCRIPTION})
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "zavuzada-server (= ${PROJECT_VERSION})")

include(CPack)
