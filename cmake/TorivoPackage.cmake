# The Debian package: `cpack -G DEB` in a build folder (scripts/package.sh
# configures one for /usr and runs it). LibreOffice is only recommended: the
# programs run without it and load their spreadsheet backend when it is there.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torivo)
set(CPACK_PACKAGE_VENDOR "The Torivo developers")
set(CPACK_PACKAGE_CONTACT "The Torivo developers <torivo@localhost>")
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
# Named by hand: the shared-library scan would make the optional backend's UNO
# runtime a hard dependency.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libstdc++6 (>= 12), libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6printsupport6 (>= 6.4), libqt6sql6 (>= 6.4), libqt6sql6-sqlite (>= 6.4), libqt6svg6 (>= 6.4), qt6-qpa-plugins (>= 6.4), fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE _arch
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(_arch)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${_arch}")
endif()
include(CPack)
