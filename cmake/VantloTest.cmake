include(GoogleTest)

# vantlo_test(<name> SOURCES ... LIBS ... [GUI] [DBUS])
# One test executable, discovered into ctest. GUI tests get a QApplication,
# the others a QCoreApplication; both run offscreen with test-mode paths.
# DBUS tests run on a private session bus that starts no installed service,
# one executable at a time.
function(vantlo_test name)
  cmake_parse_arguments(T "GUI;DBUS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/main_gui.cpp
                                   ${PROJECT_SOURCE_DIR}/tests/support/screenshots.cpp)
    target_link_libraries(${name} PRIVATE vantlo_look Qt6::Widgets)
    target_compile_definitions(${name} PRIVATE VANTLO_SCREENSHOTS="${PROJECT_BINARY_DIR}/screenshots")
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/main_core.cpp)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Core Qt6::Test GTest::gtest GTest::gmock)
  set(extra_properties)
  if(T_DBUS)
    find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${DBUS_RUN_SESSION}
                 --config-file=${PROJECT_SOURCE_DIR}/tests/support/session-bus.conf --)
    set(extra_properties RESOURCE_LOCK session_bus)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${extra_properties})
endfunction()
