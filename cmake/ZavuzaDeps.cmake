# Third-party libraries, found once for the whole tree.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Firebird client: no pkg-config file on Debian.
find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h REQUIRED)
find_library(FIREBIRD_CLIENT_LIB fbclient REQUIRED)
add_library(zz_firebird INTERFACE)
target_include_directories(zz_firebird SYSTEM INTERFACE ${FIREBIRD_INCLUDE_DIR})
target_link_libraries(zz_firebird INTERFACE ${FIREBIRD_CLIENT_LIB})

pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
pkg_check_modules(systemd REQUIRED IMPORTED_TARGET libsystemd)
find_package(CURL REQUIRED)
# The embedded HTTP listener of the server.
pkg_check_modules(MHD REQUIRED IMPORTED_TARGET libmicrohttpd)
# SHA-256 of the kept copies of deliveries
find_package(OpenSSL REQUIRED COMPONENTS Crypto)

# shapelib's DBF API
find_path(SHAPELIB_INCLUDE_DIR shapefil.h REQUIRED)
find_library(SHAPELIB_LIB shp REQUIRED)
add_library(zz_shapelib INTERFACE)
target_include_directories(zz_shapelib SYSTEM INTERFACE ${SHAPELIB_INCLUDE_DIR})
target_link_libraries(zz_shapelib INTERFACE ${SHAPELIB_LIB})

# PHP embed SAPI
find_program(PHP_CONFIG NAMES php-config8.2 php-config REQUIRED)
execute_process(COMMAND ${PHP_CONFIG} --includes OUTPUT_VARIABLE PHP_INCLUDES OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${PHP_CONFIG} --prefix OUTPUT_VARIABLE PHP_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${PHP_CONFIG} --extension-dir OUTPUT_VARIABLE PHP_EXTENSION_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(PHP_INCLUDE_FLAGS UNIX_COMMAND "${PHP_INCLUDES}")
find_library(PHP_EMBED_LIB NAMES php8.2 php PATHS /usr/lib /usr/lib/x86_64-linux-gnu REQUIRED)
add_library(zz_php INTERFACE)
target_compile_options(zz_php INTERFACE ${PHP_INCLUDE_FLAGS})
target_link_libraries(zz_php INTERFACE ${PHP_EMBED_LIB})

if(ZAVUZADA_BUILD_GUI)
    find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
endif()
if(ZAVUZADA_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
