# orv_export_element_table(<program> <source>)
#
# Builds <program>_elements from <source>, a main that hands a window's element table to
# orv::platform::exportElementTable, and runs it when the table changes: the table is written
# to generated/elements/<program>.json in the build tree, for the tools that drive the window
# from outside (the random-input run, tests/monkey), so that they never keep a copy of their
# own. The target <program>_element_table makes the file; it is part of the default build.
function(orv_export_element_table program source)
    add_executable(${program}_elements ${source})
    target_link_libraries(${program}_elements PRIVATE orv_platform)
    set(folder ${PROJECT_BINARY_DIR}/generated/elements)
    add_custom_command(OUTPUT ${folder}/${program}.json
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        # A tool of the build: in a sanitizer build its exit is not checked for leaks.
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:${program}_elements> ${folder}/${program}.json
        DEPENDS ${program}_elements
        COMMENT "Exporting ${program}'s element table"
        VERBATIM)
    add_custom_target(${program}_element_table ALL DEPENDS ${folder}/${program}.json)
endfunction()
