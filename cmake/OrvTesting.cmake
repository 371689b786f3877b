# orv_add_test(<name> LABEL <unit|window|e2e> SOURCES <files...> LIBS <targets...>
#              [WRAPPER <command...>])
#
# Registers one QtTest program with CTest. Window tests run on the offscreen platform;
# every test gets its label so that `ctest -L unit` runs the fast ones. WRAPPER runs the test
# through a command instead, e.g. tests/tools/with-x.sh for a test that needs a real X server
# and a window manager.
function(orv_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV;WRAPPER" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test orv_testsupport ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        ORV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORV_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(ARG_WRAPPER)
        add_test(NAME ${name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${name}>)
    elseif(ARG_LABEL STREQUAL "window")
        add_test(NAME ${name} COMMAND ${name} -platform offscreen)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT})
    # What the programs keep for the user (the editor's copies of discarded texts) stays in the
    # build tree, one folder for each test.
    list(APPEND ARG_ENV "XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/state/${name}")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENV}")
endfunction()
