# Install rules: `cmake --install build --prefix DIR` lays out one program
# folder. The program finds its folder from its own path (GetAppDir), so the
# executables sit at the top of DIR with plugins/, php/ and config.ini beside
# them; the generator child and the PHP module sit next to the program, where
# it looks for them first.
#
#   DIR/zavuzada, zavuzada-server, zavuzada-generator, zavuzada-php.so
#   DIR/plugins/     sample_plugin.so, sample_script.php
#   DIR/php/         php.ini is written here at the first script job
#   DIR/sdk/         zavuzada_plugin.h for plugin authors
#   DIR/docs/        README.md and the user documentation
#   DIR/share/applications/zavuzada.desktop, DIR/share/icons/.../zavuzada.svg
#   DIR/share/systemd/zavuzada-server.service
# TMP/ and RETRY/ are made by the program at run time.
#
# Components: "server" (every rule without one, see CMAKE_INSTALL_DEFAULT_
# COMPONENT_NAME) and "window" go into the Debian packages zavuzada-server and
# zavuzada; "folder" is what only a folder laid out by hand holds (its
# documentation, desktop entry and unit naming that folder). The packages add
# their own system files (cmake/Package.cmake).

# The places of the Debian packages, as the FHS gives them to add-on
# software: programs, settings, working data.
set(ZAVUZADA_DEB_DIR /opt/zavuzada)
set(ZAVUZADA_DEB_CONFIG_DIR /etc/opt/zavuzada)
set(ZAVUZADA_DEB_DATA_DIR /var/opt/zavuzada)

# generators/ installs the generator child, the PHP module and the samples.
if(TARGET zavuzada-server)
    install(TARGETS zavuzada-server RUNTIME DESTINATION . COMPONENT server)
endif()
if(TARGET zavuzada)
    install(TARGETS zavuzada RUNTIME DESTINATION . COMPONENT window)
endif()
# An empty php/ folder: the script runner writes its php.ini there.
install(DIRECTORY DESTINATION php COMPONENT server)
install(FILES ${PROJECT_SOURCE_DIR}/sdk/zavuzada_plugin.h DESTINATION sdk COMPONENT server)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION docs COMPONENT folder)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs COMPONENT folder
        FILES_MATCHING PATTERN "*.md")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/zavuzada.svg
        DESTINATION share/icons/hicolor/scalable/apps COMPONENT folder)

# Configures a template at install time with ZAVUZADA_DIR set to the
# installed program folder, which is known only then (--prefix may differ from
# the configured one), and with the NAME=VALUE pairs of VARS, where
# "${ZAVUZADA_DIR}" stands for that folder. A relative destination is a path
# under the prefix, an absolute one a path of the system (staged under DESTDIR
# by packagers).
function(zz_install_configured template destination)
    cmake_parse_arguments(arg "EXCLUDE_FROM_ALL" "COMPONENT" "VARS" ${ARGN})
    if(IS_ABSOLUTE "${destination}")
        set(target "\$ENV{DESTDIR}${destination}")
    else()
        set(target "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}")
    endif()
    set(assignments "")
    foreach(pair ${arg_VARS})
        string(FIND "${pair}" "=" equals)
        string(SUBSTRING "${pair}" 0 ${equals} name)
        math(EXPR start "${equals} + 1")
        string(SUBSTRING "${pair}" ${start} -1 value)
        string(APPEND assignments "set(${name} \"${value}\")\n")
    endforeach()
    set(options "")
    if(arg_COMPONENT)
        list(APPEND options COMPONENT ${arg_COMPONENT})
    endif()
    if(arg_EXCLUDE_FROM_ALL)
        list(APPEND options EXCLUDE_FROM_ALL)
    endif()
    install(CODE "
        set(ZAVUZADA_DIR \"\${CMAKE_INSTALL_PREFIX}\")
        ${assignments}
        configure_file(\"${template}\" \"${target}\" @ONLY)
        message(STATUS \"Installing: ${target}\")
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"${target}\")
    " ${options})
endfunction()

# The desktop entry names the installed program by its absolute path.
zz_install_configured(${PROJECT_SOURCE_DIR}/packaging/zavuzada.desktop.in
                      share/applications/zavuzada.desktop COMPONENT folder
                      VARS "ZAVUZADA_ICON=\${ZAVUZADA_DIR}/share/icons/hicolor/scalable/apps/zavuzada.svg"
                           "ZAVUZADA_WINDOW_ARGS=")

# The systemd unit of zavuzada-server, for a folder installed by hand and
# given the package's places (docs/install.md).
if(TARGET zavuzada-server)
    zz_install_configured(${PROJECT_SOURCE_DIR}/packaging/zavuzada-server.service.in
                          share/systemd/zavuzada-server.service COMPONENT folder
                          VARS "ZAVUZADA_DATA_DIR=${ZAVUZADA_DEB_DATA_DIR}"
                               "ZAVUZADA_CONFIG_DIR=${ZAVUZADA_DEB_CONFIG_DIR}"
                               "ZAVUZADA_DOC=\${ZAVUZADA_DIR}/docs/install.md")
endif()
