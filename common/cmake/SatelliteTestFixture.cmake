# Test fixture of the satellite loader: a module with ENU and DEU bundles, all
# built into tests/fixtures/ (never installed). The VelUtilities tests copy
# them into folders of their own.
set(velutilities_fixture_dir ${CMAKE_BINARY_DIR}/tests/fixtures)
add_library(SatelliteOwner MODULE ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/SatelliteOwner.cpp)
set_target_properties(SatelliteOwner PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${velutilities_fixture_dir})
beacon_warnings(SatelliteOwner)
foreach(lang ENU DEU)
  beacon_add_satellite(SatelliteOwner ${lang} ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/resources/${lang}
    DESTINATION ${velutilities_fixture_dir})
endforeach()
# The test program is made later in this folder: wire it up once it exists.
cmake_language(DEFER CALL target_compile_definitions VelUtilities_tests
  PRIVATE BEACON_SATELLITE_FIXTURES="${velutilities_fixture_dir}")
cmake_language(DEFER CALL add_dependencies VelUtilities_tests SatelliteOwner)
