# zz_add_test(): the one way a test executable of tests/ is declared.
#
#   zz_add_test(NAME target SOURCES file... LIBS lib...
#       [LABELS label...] [TIMEOUT seconds]       default 300 per test
#       [GUI]                                     runs on the offscreen Qt platform
#       [DISCOVER [DISCOVERY_TIMEOUT s] [PRE_TEST]] one CTest test per gtest case
#       [TEST_NAME name]                          otherwise one test, default NAME
#       [ENVIRONMENT VAR=value...] [DEFINITIONS D=value...] [DEPENDS target...])
#
# DISCOVER lists the cases when CTest runs (PRE_TEST) or after the build
# (default); without it the whole executable is one test, for suites that
# share one database or one pair of servers between their cases.
include_guard(GLOBAL)
include(GoogleTest)

function(zz_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "GUI;DISCOVER;PRE_TEST"
        "NAME;TEST_NAME;TIMEOUT;DISCOVERY_TIMEOUT"
        "SOURCES;LIBS;LABELS;ENVIRONMENT;DEFINITIONS;DEPENDS")
    if(NOT arg_NAME OR NOT arg_SOURCES)
        message(FATAL_ERROR "zz_add_test: NAME and SOURCES are required")
    endif()
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "zz_add_test(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 300)
    endif()
    if(NOT arg_DISCOVERY_TIMEOUT)
        set(arg_DISCOVERY_TIMEOUT 60)
    endif()
    if(arg_GUI)
        list(APPEND arg_ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()

    add_executable(${arg_NAME} ${arg_SOURCES})
    target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBS})
    if(arg_DEFINITIONS)
        target_compile_definitions(${arg_NAME} PRIVATE ${arg_DEFINITIONS})
    endif()
    if(arg_DEPENDS)
        add_dependencies(${arg_NAME} ${arg_DEPENDS})
    endif()

    set(properties TIMEOUT ${arg_TIMEOUT})
    if(arg_DISCOVER)
        # gtest_discover_tests flattens list-valued properties, so each of
        # these may carry one value only.
        list(LENGTH arg_ENVIRONMENT env_count)
        list(LENGTH arg_LABELS label_count)
        if(env_count GREATER 1 OR label_count GREATER 1)
            message(FATAL_ERROR "zz_add_test(${arg_NAME}): DISCOVER takes one ENVIRONMENT entry and one label")
        endif()
        if(arg_ENVIRONMENT)
            list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
        endif()
        if(arg_LABELS)
            list(APPEND properties LABELS "${arg_LABELS}")
        endif()
        set(mode)
        if(arg_PRE_TEST)
            set(mode DISCOVERY_MODE PRE_TEST)
        endif()
        gtest_discover_tests(${arg_NAME} ${mode}
            DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT}
            PROPERTIES ${properties})
    else()
        if(NOT arg_TEST_NAME)
            set(arg_TEST_NAME ${arg_NAME})
        endif()
        add_test(NAME ${arg_TEST_NAME} COMMAND ${arg_NAME})
        set_tests_properties(${arg_TEST_NAME} PROPERTIES ${properties})
        if(arg_ENVIRONMENT)
            set_property(TEST ${arg_TEST_NAME} PROPERTY ENVIRONMENT ${arg_ENVIRONMENT})
        endif()
        if(arg_LABELS)
            set_property(TEST ${arg_TEST_NAME} PROPERTY LABELS ${arg_LABELS})
        endif()
    endif()
endfunction()
