# Shared build rules: warnings, module naming and test registration.

# Test programs compile their files together, this many to a unity file (0:
# each alone), and at a lower optimisation than the code under test: most of
# a build is the test programs, whose speed matters far less than the
# libraries'.
set(BEACON_TEST_UNITY "8" CACHE STRING "Test files compiled together per unity file (0: each alone)")
# Test programs whose files declare the same names in their unnamed
# namespaces (fixtures, case tables, helpers), which one unity file cannot hold.
set(BEACON_TEST_FILES_APART
  JXComObj_tests PelControlsCore_tests PelControlsElements_tests PelControlsWindows_tests
  VelBeaconFrame_tests VelBeaconMeter_tests VelBeaconPatientTools_tests VelBeaconPatient_tests
  VelBeaconSystemOptions_tests VelCom32_tests VelGraphReports_pages_tests VelGridReports_diary_tests
  VelMetaPatient_diary_tests VelMetaPatient_insulins_tests VelMetaPatient_parameters_tests
  VelMetaPatient_personal_tests VelMetaPatient_tests VelMeter_tests VelOtherReports_printed_tests
  VelReportChartKinds_tests VelReport_base_tests VelReport_tests VelStatistics_tests VelUtilities_tests
  platform_chart_tests platform_gdi_tests platform_grid_tests platform_serial_tests
  platform_storage_tests platform_text_tests)

# Warnings are errors in our own code; third-party headers come in as SYSTEM.
function(beacon_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
endfunction()

# A deliverable that other code loads or links: <Name>.so in Bin/, no "lib" prefix.
#   beacon_add_module(NAME SOURCES ... [LINK ...] [PUBLIC_INCLUDE dir])
function(beacon_add_module name)
  cmake_parse_arguments(M "" "PUBLIC_INCLUDE" "SOURCES;LINK" ${ARGN})
  add_library(${name} SHARED ${M_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  if(M_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${M_PUBLIC_INCLUDE})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_LINK})
  beacon_warnings(${name})
endfunction()

# A platform layer: static, position-independent library platform_<layer>.
# SHARED makes it one shared library per process instead (Bin/libplatform_<layer>.so):
# layers with process-wide state (the clock, loaded servers, registry caches) use it
# so that every module of a process sees the same state.
#   beacon_add_platform(layer [SHARED] SOURCES ... [LINK ...])
function(beacon_add_platform layer)
  cmake_parse_arguments(M "SHARED" "" "SOURCES;LINK" ${ARGN})
  if(M_SHARED)
    add_library(platform_${layer} SHARED ${M_SOURCES})
  else()
    add_library(platform_${layer} STATIC ${M_SOURCES})
  endif()
  target_include_directories(platform_${layer} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(platform_${layer} PUBLIC ${M_LINK})
  beacon_warnings(platform_${layer})
endfunction()

# The test programs that run longest, each split into this many processes so
# that none holds up a suite run on many cores (measured run times, about a
# minute or more as one process).
set(BEACON_TEST_SHARDS
  VelBeaconMeter_tests=4
  VelGraphReports_tests=3
  VelBeaconNavigation_tests=3
  VelBeaconPatient_tests=2
  JXComObj_tests=2
  VelBeaconPatientTools_tests=2
  PelControls_tests=2
  VelBeaconSystemOptions_tests=2
  VelMetaPatient_tests=2
  VelOrviaData_tests=2)

# A GoogleTest executable whose tests carry the label of their deliverable or layer.
#   beacon_add_test(target LABEL label SOURCES ... [LINK ...] [GUI | XVFB] [SHARDS n]
#                   [WINDOW_MANAGER name] [SCREENS WIDTHxHEIGHT[@scale] ...])
# GUI tests run headless on the offscreen platform. XVFB tests need a real X
# server: the program runs on a virtual display of its own
# (testing/OnXvfb.sh), skipped when xvfb-run or xdotool is missing; with
# WINDOW_MANAGER that window manager frames its windows there, and with
# SCREENS the program runs once on a display of each size (1024x768 without),
# a scale after @ enlarging its fonts and widgets (QT_SCALE_FACTOR).
# CTest runs the program as one process with all its cases (start-up, Qt and
# the modules it loads are paid once), or as `n` processes that each run every
# n-th case (GoogleTest's sharding) where one process would hold up the suite.
# GoogleTest's output names each failing case; brief output keeps a passing
# program's log short.
function(beacon_add_test target)
  cmake_parse_arguments(T "GUI;XVFB" "LABEL;SHARDS;WINDOW_MANAGER" "SOURCES;LINK;SCREENS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  # BEACON_TEST: the test programs share one compiled header set (PrecompiledHeaders.cmake).
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests BEACON_TEST TRUE)
  if(BEACON_TEST_UNITY AND NOT target IN_LIST BEACON_TEST_FILES_APART)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${BEACON_TEST_UNITY})
    # A test file's fixtures in its unnamed namespace are included into the
    # unity file, which GCC then takes for a header's types.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${target} PRIVATE ${T_LINK} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  beacon_warnings(${target})
  set(env "BEACON_BIN_DIR=${BEACON_BIN_DIR}" "BEACON_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "GTEST_BRIEF=1")
  if(T_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
    foreach(entry IN LISTS BEACON_TEST_SHARDS)
      if(entry MATCHES "^${target}=([0-9]+)$")
        set(T_SHARDS ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endif()
  if(T_XVFB)
    if(T_WINDOW_MANAGER)
      list(APPEND env "BEACON_XVFB_WINDOW_MANAGER=${T_WINDOW_MANAGER}")
    endif()
    if(NOT T_SCREENS)
      set(T_SCREENS 1024x768)
    endif()
    list(GET T_SCREENS 0 first)
    foreach(screen IN LISTS T_SCREENS)
      # The first screen's test bears the target's name; the others add their screen.
      set(name ${target})
      if(NOT screen STREQUAL first)
        set(name ${target}/${screen})
      endif()
      set(on ${env})
      string(REGEX MATCH "^[0-9]+x[0-9]+" size ${screen})
      list(APPEND on "BEACON_XVFB_SCREEN=${size}")
      if(screen MATCHES "@(.+)$")
        list(APPEND on "QT_SCALE_FACTOR=${CMAKE_MATCH_1}")
      endif()
      add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/testing/OnXvfb.sh $<TARGET_FILE:${target}>)
      # xvfb-run -a picks a free display by looking for its lock file, so two
      # started at once can pick the same one: the virtual-display tests take turns.
      set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${on}" SKIP_RETURN_CODE 77 TIMEOUT 300
                                              RESOURCE_LOCK virtual_display)
    endforeach()
    return()
  endif()
  if(T_SHARDS EQUAL 1)
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target} PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${env}" TIMEOUT 1500)
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name ${target}/${number}of${T_SHARDS})
    add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT 1500
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# A Google Benchmark program. The test suite runs it once as test
# <target>_smallest (label "bench"): only the first case of each benchmark
# (the smallest size of a range), one iteration unless the benchmark fixes its
# own count; a benchmark that reports an error (state.SkipWithError), aborts
# or matches nothing fails the test. Full runs stay outside the suite.
#   beacon_add_benchmark(target SOURCES ... [LINK ...])
function(beacon_add_benchmark target)
  cmake_parse_arguments(B "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${target} PRIVATE ${B_LINK} beacon_benchmark_main benchmark::benchmark Threads::Threads)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # BENCHMARK_MAIN() of every source becomes the main of testing/bench.
  target_compile_options(${target} PRIVATE -include ${PROJECT_SOURCE_DIR}/testing/bench/BenchmarkMain.h)
  beacon_warnings(${target})
  add_test(NAME ${target}_smallest COMMAND ${target} --benchmark_min_time=0.000001)
  set_tests_properties(${target}_smallest PROPERTIES
    LABELS bench
    TIMEOUT 600
    ENVIRONMENT "BEACON_BENCHMARK_SMALLEST=1;BEACON_BIN_DIR=${BEACON_BIN_DIR};BEACON_SOURCE_DIR=${PROJECT_SOURCE_DIR};QT_QPA_PLATFORM=offscreen")
endfunction()


# A satellite bundle: <Module><LLL>.rcc in Bin/, beside the module, built by
# Qt's resource compiler from every file below <srcdir> (resources/<LLL>/ of
# the module's folder), each under its path relative to <srcdir>. Building the
# module builds its bundles. Test fixtures name another DESTINATION folder.
#   beacon_add_satellite(Module LLL srcdir [DESTINATION dir])
function(beacon_add_satellite module lang srcdir)
  cmake_parse_arguments(S "" "DESTINATION" "" ${ARGN})
  if(NOT S_DESTINATION)
    set(S_DESTINATION "${BEACON_BIN_DIR}")
  endif()
  get_filename_component(srcdir "${srcdir}" ABSOLUTE)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE "${srcdir}" "${srcdir}/*")
  list(SORT files)
  set(entries "")
  set(deps "")
  foreach(f IN LISTS files)
    string(APPEND entries "    <file alias=\"${f}\">${srcdir}/${f}</file>\n")
    list(APPEND deps "${srcdir}/${f}")
  endforeach()
  set(qrc "${CMAKE_CURRENT_BINARY_DIR}/satellites/${module}${lang}.qrc")
  file(CONFIGURE OUTPUT "${qrc}"
    CONTENT "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n${entries}  </qresource>\n</RCC>\n"
    @ONLY)
  set(out "${S_DESTINATION}/${module}${lang}.rcc")
  add_custom_command(OUTPUT "${out}"
    COMMAND Qt6::rcc --binary --output "${out}" "${qrc}"
    DEPENDS ${deps} "${qrc}" Qt6::rcc
    COMMENT "Satellite bundle ${module}${lang}.rcc"
    VERBATIM)
  add_custom_target(${module}${lang}_satellite ALL DEPENDS "${out}")
  # Where the bundle lands: the program's targets (ProgramTargets.cmake) take those in Bin/.
  set_property(TARGET ${module}${lang}_satellite PROPERTY BEACON_OUTPUT_DIR "${S_DESTINATION}")
  if(TARGET ${module})
    add_dependencies(${module} ${module}${lang}_satellite)
  endif()
endfunction()

# Writes a generated file only when its text changed, so that reconfiguring
# rebuilds nothing that did not change.
function(beacon_write_if_changed out text)
  set(old "")
  if(EXISTS "${out}")
    file(READ "${out}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${out}" "${text}")
  endif()
endfunction()

# Resources a module carries in its code, found by type and numeric id
# (platform/com/ModuleResources.h), e.g. its registrar scripts:
#   beacon_module_resources(VelDBAccess REGISTRY 101 resources/CoDatabaseAccess.rgs)
# Files are read at configure time; a change to one reconfigures.
function(beacon_module_resources target)
  set(args ${ARGN})
  list(LENGTH args count)
  set(decls "")
  set(entries "")
  set(i 0)
  while(i LESS count)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET args ${i} type)
    list(GET args ${j} id)
    list(GET args ${k} file)
    get_filename_component(path "${file}" ABSOLUTE)
    file(READ "${path}" content)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    string(APPEND decls "const char kResource${i}[] = R\"BEACON_RESOURCE(${content})BEACON_RESOURCE\";\n")
    string(APPEND entries "    {\"${type}\", ${id}, kResource${i}, sizeof kResource${i} - 1},\n")
    math(EXPR i "${i} + 3")
  endwhile()
  set(text "// Generated by beacon_module_resources from the module's resource files.\n#include \"platform/com/ModuleResources.h\"\n\nnamespace {\n${decls}const BeaconResource kResources[] = {\n${entries}    {nullptr, 0, nullptr, 0}};\n} // namespace\n\nextern \"C\" const BeaconResource* BeaconModuleResources() { return kResources; }\n")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
  beacon_write_if_changed("${out}" "${text}")
  target_sources(${target} PRIVATE "${out}")
  target_link_libraries(${target} PRIVATE platform_com)
endfunction()

# Version stamps of every program and module in Bin/.
include(${CMAKE_CURRENT_LIST_DIR}/VersionStamp.cmake)

# Compiled header sets of the tests and the Qt Widgets libraries; after the
# version stamps, whose generated files they leave out.
include(${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cmake)
