# A server library for the registration tests. It lives beside the tests
# (never in Bin/), so the installer never registers it.
add_library(RegistrationTestServer SHARED ${CMAKE_CURRENT_SOURCE_DIR}/tests/server/RegistrationTestServer.cpp)
set_target_properties(RegistrationTestServer PROPERTIES PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(RegistrationTestServer PRIVATE VelUtilities)
beacon_warnings(RegistrationTestServer)
beacon_module_resources(RegistrationTestServer
  REGISTRY 101 ${CMAKE_CURRENT_SOURCE_DIR}/tests/server/Registered.rgs
  REGISTRY 102 ${CMAKE_CURRENT_SOURCE_DIR}/tests/server/Malformed.rgs)
# The test executable is defined later in this folder.
cmake_language(DEFER CALL add_dependencies VelUtilities_tests RegistrationTestServer)
