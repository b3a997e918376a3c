# `cpack -G DEB` (from the build folder): one package holding the program
# folder /opt/zavuzada, the systemd unit in /lib/systemd/system and the
# maintainer scripts that create the service account (packaging/debian).
# The run-time dependencies are read from the programs by dpkg-shlibdeps.
set(ZAVUZADA_DEB_DIR /opt/zavuzada)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zavuzada)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZavuzaDa document export server")
set(CPACK_PACKAGE_DESCRIPTION
    "Generates the documents of the Vantor ERP queued in VEX_JOB and delivers them\n"
    "by e-mail or FTP. Holds the window program, the headless server\n"
    "zavuzada-server with its systemd unit, the generator child and the sample\n"
    "plugins.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "ZavuzaDa <zavuzada@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${ZAVUZADA_DEB_DIR})
set(CPACK_INSTALL_PREFIX ${ZAVUZADA_DEB_DIR})
# Install with DESTDIR, so that the prefix seen by the install code (the
# unit's ExecStart, the desktop entry) is /opt/zavuzada and absolute
# destinations land in the package.
set(CPACK_SET_DESTDIR ON)
# Every component, the unit's included, in one package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified systemd)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The maintainer scripts need adduser (or passwd's useradd, always there).
# The PHP module links libphp.so, a name the alternatives system points at
# libphp8.2.so; no shlibs entry covers it, so the package is named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser | passwd, libphp8.2-embed")

set(ZAVUZADA_DIR ${ZAVUZADA_DEB_DIR})
foreach(script postinst prerm postrm)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/${script}.in
                   ${PROJECT_BINARY_DIR}/packaging/debian/${script} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/debian/${script})
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
