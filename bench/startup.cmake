# The start-up benchmark: the driver and the bare window link nothing of the workstation, so they are built
# without the sanitizers even in a sanitized build (where the figures of the sanitized workstation mean
# nothing: the test command only checks that both windows show and report).
add_executable(veltaro_startup_bare ${CMAKE_SOURCE_DIR}/bench/startup_bare.cpp)
target_include_directories(veltaro_startup_bare PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(veltaro_startup_bare PRIVATE Qt6::Widgets)

add_executable(veltaro_startup_bench ${CMAKE_SOURCE_DIR}/bench/startup_bench.cpp)
target_compile_definitions(veltaro_startup_bench PRIVATE VELTARO_APP_BIN="$<TARGET_FILE:veltaro>"
                                                        VELTARO_BARE_BIN="$<TARGET_FILE:veltaro_startup_bare>")
add_dependencies(veltaro_startup_bench veltaro veltaro_startup_bare)

foreach(target veltaro_startup_bare veltaro_startup_bench)
    set_property(TARGET ${target} PROPERTY COMPILE_OPTIONS "")
    set_property(TARGET ${target} PROPERTY LINK_OPTIONS "")
endforeach()

if(VELTARO_TESTS)
    add_test(NAME bench_startup COMMAND veltaro_startup_bench --runs 1 --platform offscreen)
    set_tests_properties(bench_startup PROPERTIES TIMEOUT 1200 ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=0;QT_LOGGING_RULES=qt.qpa.*=false")
endif()

# The trial server's answer times and memory through the request layer.
add_executable(veltaro_trial_server_check ${CMAKE_SOURCE_DIR}/bench/trial_server_check.cpp)
target_link_libraries(veltaro_trial_server_check PRIVATE veltaro_services)
target_compile_definitions(veltaro_trial_server_check PRIVATE
    VELTARO_TRIAL_SERVER_BIN="$<TARGET_FILE:veltaro_trial_server>")
add_dependencies(veltaro_trial_server_check veltaro_trial_server)
if(VELTARO_TESTS)
    # Small: it checks that every answer is whole and every figure read; its time and memory bounds are held
    # only at full size (a plain build at 100 000 acts), and printed here.
    add_test(NAME bench_trial_server COMMAND veltaro_trial_server_check --seed-acts 1000 --lists 5)
    set_tests_properties(bench_trial_server PROPERTIES TIMEOUT 1200 ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=0;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
endif()
