# Integration tests with the real LibreOffice Calc (label "libreoffice"):
# only where the backend is built, since they start real offices.
if(TORIVO_HAVE_LIBREOFFICE AND TARGET torivo_templates)
    add_executable(torivo_libreoffice_tests ../test_main.cpp spreadsheet_libreoffice_test.cpp)
    target_link_libraries(torivo_libreoffice_tests PRIVATE torivo_core GTest::gtest)
    torivo_loads_office_module(torivo_libreoffice_tests)
    target_include_directories(torivo_libreoffice_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
    target_compile_definitions(torivo_libreoffice_tests PRIVATE
        TORIVO_TEMPLATE_DIR="${TORIVO_TEMPLATE_DIR}"
        TORIVO_XLS_READER="${CMAKE_CURRENT_SOURCE_DIR}/spreadsheet_read_xls.py"
        TORIVO_REPORT_EXE="$<TARGET_FILE:torivo-report>"
        TORIVO_EXAMPLE_BOOK="${PROJECT_SOURCE_DIR}/examples/example.trvo")
    add_dependencies(torivo_libreoffice_tests torivo-report)
    torivo_warnings(torivo_libreoffice_tests)
    add_dependencies(torivo_libreoffice_tests torivo_templates)
    gtest_discover_tests(torivo_libreoffice_tests DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS libreoffice TIMEOUT 180)
endif()
