# Run by CPack once the package is made (CPACK_POST_BUILD_SCRIPTS): remakes each .deb without the postinst and
# postrm CPack wrote, whose only content is a call to ldconfig.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    set(tree "${deb}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND ${DPKG_DEB} --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    foreach(script postinst postrm)
        set(file "${tree}/DEBIAN/${script}")
        if(EXISTS "${file}")
            file(READ "${file}" content)
            string(REGEX REPLACE "#[^\n]*\n|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|ldconfig|fi|[ \t\n]" ""
                   rest "${content}")
            if(NOT rest STREQUAL "")
                message(FATAL_ERROR "${script} does more than call ldconfig:\n${content}")
            endif()
            file(REMOVE "${file}")
        endif()
    endforeach()
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group --build "${tree}" "${deb}" OUTPUT_QUIET
                    COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
