# The Debian package: `cpack -G DEB` in a build folder (scripts/package.sh
# configures one for /usr and runs it). LibreOffice is only recommended: the
# programs run without it and load their spreadsheet backend when it is there.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torivo)
set(CPACK_PACKAGE_VENDOR "The Torivo developers")
set(TORIVO_PACKAGE_MAINTAINER "Torivo developers <torivo@users.noreply.github.com>" CACHE STRING
    "Maintainer field of the Debian package (name <address>)")
set(CPACK_PACKAGE_CONTACT "${TORIVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TORIVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Double-entry bookkeeping for small Japanese companies")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Torivo keeps the books of a small company or sole proprietor (Japanese user\n"
    "interface): a chart of accounts and a double-entry journal in one book file.\n"
    "It derives balances, general ledgers, the income statement, the balance\n"
    "sheet and the journal listing, shown on screen, printed, or written to\n"
    "spreadsheet workbooks through LibreOffice Calc. torivo-report prints the\n"
    "same reports as text, PDF or workbook for scripts.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# The libraries the programs link are found by dpkg-shlibdeps on the staged
# programs (cmake/TorivoShlibdeps.cmake), not named by hand: a library linked
# later is a dependency at once. The spreadsheet backend is left out of that
# scan, or the office's UNO runtime would become a hard dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/TorivoShlibdeps.cmake")
# What the scan cannot see: plug-ins Qt loads at run time (the windowing
# platforms, the SVG icons) and the fonts.
set(CPACK_TORIVO_RUNTIME_DEPENDS
    "qt6-qpa-plugins (>= 6.4), libqt6svg6 (>= 6.4), fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE _arch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(_arch)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${_arch}")
endif()
include(CPack)
