# Run by cpack after the files are staged: the package's Depends are the
# shared libraries of the staged programs as dpkg-shlibdeps names them, plus
# the run-time plug-ins and fonts of CPACK_TORIVO_RUNTIME_DEPENDS. The
# spreadsheet backend module is not scanned: LibreOffice stays a Recommends.
file(GLOB_RECURSE _torivo_programs LIST_DIRECTORIES false
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
if(NOT _torivo_programs)
    message(FATAL_ERROR "no programs staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
endif()
find_program(_torivo_shlibdeps dpkg-shlibdeps)
if(NOT _torivo_shlibdeps)
    message(FATAL_ERROR "dpkg-shlibdeps (package dpkg-dev) is needed to make the package")
endif()
# dpkg-shlibdeps wants a control file in its working folder; an empty one does.
set(_torivo_work "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/../shlibdeps")
file(MAKE_DIRECTORY "${_torivo_work}/debian")
file(WRITE "${_torivo_work}/debian/control" "")
execute_process(COMMAND "${_torivo_shlibdeps}" -O ${_torivo_programs}
                WORKING_DIRECTORY "${_torivo_work}"
                OUTPUT_VARIABLE _torivo_out ERROR_VARIABLE _torivo_err
                RESULT_VARIABLE _torivo_rc OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${_torivo_work}")
if(NOT _torivo_rc EQUAL 0 OR NOT _torivo_out MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps failed: ${_torivo_err}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" _torivo_libs "${_torivo_out}")
if(_torivo_libs MATCHES "libreoffice|uno")
    message(FATAL_ERROR "a program links the office's runtime: ${_torivo_libs}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_torivo_libs}, ${CPACK_TORIVO_RUNTIME_DEPENDS}")
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
