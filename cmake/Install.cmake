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
# TMP/ is made by the program at run time.

# generators/ installs the generator child, the PHP module and the samples.
foreach(program zavuzada zavuzada-server)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION .)
    endif()
endforeach()
# An empty php/ folder: the script runner writes its php.ini there.
install(DIRECTORY DESTINATION php)

install(FILES ${PROJECT_SOURCE_DIR}/sdk/zavuzada_plugin.h DESTINATION sdk)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs FILES_MATCHING PATTERN "*.md")

install(FILES ${PROJECT_SOURCE_DIR}/packaging/zavuzada.svg
        DESTINATION share/icons/hicolor/scalable/apps)
# Configures a template at install time with ZAVUZADA_DIR set to the
# installed program folder, which is known only then (--prefix may differ from
# the configured one). A relative destination is a path under the prefix, an
# absolute one a path of the system (staged under DESTDIR by packagers).
function(zz_install_configured template destination)
    cmake_parse_arguments(arg "EXCLUDE_FROM_ALL" "COMPONENT" "" ${ARGN})
    if(IS_ABSOLUTE "${destination}")
        set(target "\$ENV{DESTDIR}${destination}")
    else()
        set(target "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}")
    endif()
    set(options "")
    if(arg_COMPONENT)
        list(APPEND options COMPONENT ${arg_COMPONENT})
    endif()
    if(arg_EXCLUDE_FROM_ALL)
        list(APPEND options EXCLUDE_FROM_ALL)
    endif()
    install(CODE "
        set(ZAVUZADA_DIR \"\${CMAKE_INSTALL_PREFIX}\")
        configure_file(\"${template}\" \"${target}\" @ONLY)
        message(STATUS \"Installing: ${target}\")
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"${target}\")
    " ${options})
endfunction()

# The desktop entry names the installed program by its absolute path.
zz_install_configured(${PROJECT_SOURCE_DIR}/packaging/zavuzada.desktop.in
                      share/applications/zavuzada.desktop)

# The systemd unit of zavuzada-server. A copy stays in the program folder for
# a manual installation (docs/install.md); the package puts it where systemd
# looks for units of packages, an install of component systemd does the same.
if(TARGET zavuzada-server)
    set(unit ${PROJECT_SOURCE_DIR}/packaging/zavuzada-server.service.in)
    zz_install_configured(${unit} share/systemd/zavuzada-server.service)
    zz_install_configured(${unit} /lib/systemd/system/zavuzada-server.service
                          COMPONENT systemd EXCLUDE_FROM_ALL)
endif()
