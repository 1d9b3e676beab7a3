if(TORIVO_HAVE_LIBREOFFICE AND TARGET torivo_templates)
    add_executable(spreadsheet_bench spreadsheet_bench.cpp)
    target_link_libraries(spreadsheet_bench PRIVATE torivo_book_generator
                                                    benchmark::benchmark)
    target_compile_definitions(spreadsheet_bench PRIVATE TORIVO_TEMPLATE_DIR="${TORIVO_TEMPLATE_DIR}")
    add_dependencies(spreadsheet_bench torivo_templates)
    torivo_loads_office_module(spreadsheet_bench)
    torivo_warnings(spreadsheet_bench)
endif()
