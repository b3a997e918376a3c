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
# The desktop entry names the installed program by its absolute path, which
# is known only at install time (--prefix may differ from the configured one).
install(CODE "
    set(ZAVUZADA_DIR \"\${CMAKE_INSTALL_PREFIX}\")
    set(desktop \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/zavuzada.desktop\")
    configure_file(\"${PROJECT_SOURCE_DIR}/packaging/zavuzada.desktop.in\" \"\${desktop}\" @ONLY)
    message(STATUS \"Installing: \${desktop}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${desktop}\")
")
