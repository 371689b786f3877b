# orv_add_test(<name> LABEL <label> <what it runs> [TIMEOUT <seconds>] [ENV <VAR=value>...])
#
# Registers one test with CTest: the one way every test is added. What it runs is one of
#   SOURCES <files...> [LIBS <targets...>]  a QtTest program <name> built from the files; it
#                                          links QtTest and orv_testsupport (tests/support)
#   PROGRAM <test target>                  a QtTest program that another registration builds,
#                                          run once more (the `_x11` run of a window test)
#   SCRIPT <file.py> [PYTHON <python>]     a Python script beside the CMakeLists, given
#                                          --build <build tree> --source <source tree>
#   COMMAND <command...>                   any other command
# and NEEDS <targets...> leaves the test out of a build that does not make every one of them.
#
# MISSING <reason> says that this machine lacks what the test needs (a package, a program): the
# test is registered all the same, through tests/tools/missing.sh, which reports it as skipped
# with the reason, and fails it under CI=true. Tests through with-x.sh skip (exit 77) the same
# way where the X server's tools are missing, a script exits with 77 where it finds something
# missing, and a test function of a QtTest program skips with ORV_SKIP_MISSING
# (tests/support/skips.h). A test is never left out for a missing package.
#
# The label says where the test runs, and so how it is started:
#   unit       logic without a window (QTEST_APPLESS_MAIN), seconds in all: `ctest -L unit`
#   window     a window on the offscreen platform: `-platform offscreen` is added
#   x11        needs a real X server and a window manager: runs through tests/tools/with-x.sh,
#              which starts Xvfb and openbox of its own
#   e2e        drives the built programs from outside with real keys and clicks, on a display of
#              its own (also through with-x.sh)
#   packaging  checks what is installed, with the desktop's own tools
#
# Timeouts: 180 s for e2e, 300 s for the rest unless TIMEOUT says otherwise. A QtTest program
# keeps what the programs keep for the user (XDG_STATE_HOME) in the build tree, one folder for
# each test; e2e scripts do not write Python's byte code into the source tree.
function(orv_add_test name)
    cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;PROGRAM;SCRIPT;PYTHON;MISSING"
        "SOURCES;LIBS;COMMAND;NEEDS;ENV;WRAPPER" ${ARGN})
    set(labels unit window x11 e2e packaging)
    if(NOT ARG_LABEL IN_LIST labels)
        message(FATAL_ERROR "orv_add_test(${name}): LABEL is one of ${labels}")
    endif()
    if(ARG_WRAPPER)
        message(FATAL_ERROR "orv_add_test(${name}): WRAPPER is gone; LABEL x11 runs the test "
            "through tests/tools/with-x.sh, and PROGRAM runs a test program once more")
    endif()
    foreach(target ${ARG_NEEDS})
        if(NOT TARGET ${target})
            return()
        endif()
    endforeach()

    if(ARG_MISSING)
        message(STATUS "${name}: registered as skipped here: ${ARG_MISSING}")
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/tools/missing.sh
            "${name} needs ${ARG_MISSING}")
        set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} SKIP_RETURN_CODE 77)
        return()
    endif()

    if(ARG_SOURCES)
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE Qt6::Test orv_testsupport ${ARG_LIBS})
        target_compile_definitions(${name} PRIVATE
            ORV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORV_BINARY_DIR="${PROJECT_BINARY_DIR}")
        set(command $<TARGET_FILE:${name}>)
    elseif(ARG_PROGRAM)
        set(command $<TARGET_FILE:${ARG_PROGRAM}>)
    elseif(ARG_SCRIPT)
        if(NOT ARG_PYTHON)
            find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)
            set(ARG_PYTHON ${Python3_EXECUTABLE})
        endif()
        set(command ${ARG_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SCRIPT}
            --build ${PROJECT_BINARY_DIR} --source ${PROJECT_SOURCE_DIR})
        list(APPEND ARG_ENV PYTHONDONTWRITEBYTECODE=1)
    elseif(ARG_COMMAND)
        set(command ${ARG_COMMAND})
    else()
        message(FATAL_ERROR "orv_add_test(${name}): SOURCES, PROGRAM, SCRIPT or COMMAND")
    endif()

    if(ARG_LABEL STREQUAL "window" AND (ARG_SOURCES OR ARG_PROGRAM))
        list(APPEND command -platform offscreen)
    elseif(ARG_LABEL STREQUAL "x11" OR ARG_LABEL STREQUAL "e2e")
        list(PREPEND command ${PROJECT_SOURCE_DIR}/tests/tools/with-x.sh)
    endif()
    add_test(NAME ${name} COMMAND ${command})

    if(NOT ARG_TIMEOUT)
        if(ARG_LABEL STREQUAL "e2e")
            set(ARG_TIMEOUT 180)
        else()
            set(ARG_TIMEOUT 300)
        endif()
    endif()
    if(ARG_SOURCES OR ARG_PROGRAM)
        list(APPEND ARG_ENV "XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/state/${name}")
    endif()
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT})
    # Skipped for want of something this machine lacks (never under CI=true, where such a test
    # fails): a script or with-x.sh exits with 77; a QtTest program whose test functions skipped
    # with ORV_SKIP_MISSING and nothing failed prints the marker (tests/support/skips.h).
    if(ARG_SCRIPT OR ARG_LABEL STREQUAL "x11" OR ARG_LABEL STREQUAL "e2e")
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
    if(ARG_SOURCES OR ARG_PROGRAM)
        set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "ORV-TEST-SKIPPED: ")
    endif()
    if(ARG_ENV)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENV}")
    endif()
endfunction()
