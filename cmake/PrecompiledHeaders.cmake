# Precompiled headers. Most of a cold build is spent parsing the same third-party
# headers again in every file: GoogleTest in each test, Qt Widgets in each
# window, dialog and test of one. Each header set below is compiled once, by a
# small "donor" target, and every other target of its kind reuses that compiled
# header (REUSE_FROM) instead of compiling one of its own.
#
# A compiled header is only used with the flags it was made with: the same
# position-independent code kind (-fPIE for programs, -fPIC for libraries), the
# same kind of debug information and the macros the headers look at. So there is
# one donor per kind of consumer: test programs without Qt, with Qt Core and
# with Qt Widgets. The sets hold only standard,
# GoogleTest and Qt headers, never the project's own, so editing our headers
# never rebuilds them and they change no meaning: every file still includes
# what it uses.
#
# Targets are picked once all folders are read: every test of beacon_add_test.
# A target opts out with the property DISABLE_PRECOMPILE_HEADERS.

# Kept small on purpose: a compiled header costs time to load in every file,
# so a header few files use costs more than it saves.
set(BEACON_PCH_STANDARD <functional> <memory> <string> <vector>)
set(BEACON_PCH_GTEST <gtest/gtest.h>)
set(BEACON_PCH_QT_WIDGETS
  <QAction> <QApplication> <QDialog> <QImage> <QKeyEvent> <QLineEdit> <QMenu> <QPainter>
  <QPushButton> <QWidget>)

# How the test programs' own files are compiled (their compiled header too):
# debug information of line tables and function names, enough for a
# backtrace of a failing test, without the variable locations that cost most
# of the compile and link time of a test file; and light optimisation, since
# the code under test keeps the build type's.
set(BEACON_TEST_OPTIMIZE "-O1" CACHE STRING "Optimisation of the test programs' own files")
set(BEACON_TEST_CODE_FLAGS -g1 ${BEACON_TEST_OPTIMIZE})

# Every target and library name `target` links, directly or through the
# interface of what it links.
function(beacon_link_closure target out)
  set(pending ${target})
  set(seen "")
  set(first TRUE)
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
      continue()
    endif()
    if(first)
      get_target_property(links ${item} LINK_LIBRARIES)
      set(first FALSE)
    else()
      get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      # Link-only entries give no headers; other expressions are not followed.
      if(link AND NOT link MATCHES "\\$<")
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The donor of one kind of consumer, made on first use: an object library of
# one empty file that compiles the header set with the consumers' flags.
# `qt` is "widgets" (the set holds Qt Widgets), "core" (no Qt headers, but Qt's
# interface makes the code position-independent as a library's) or empty.
function(beacon_pch_donor kind qt visibility inlines_hidden out)
  set(donor beacon_pch_${kind})
  if(qt)
    string(APPEND donor _qt${qt})
  endif()
  if(visibility)
    string(APPEND donor _${visibility})
  endif()
  if(inlines_hidden)
    string(APPEND donor _inlines_hidden)
  endif()
  set(${out} ${donor} PARENT_SCOPE)
  if(TARGET ${donor})
    return()
  endif()
  set(stub "${CMAKE_BINARY_DIR}/pch/${donor}.cpp")
  beacon_write_if_changed("${stub}" "// The compiled header of ${donor}'s consumers is made beside this file.\n")
  add_library(${donor} OBJECT "${stub}")
  beacon_warnings(${donor})
  set(headers ${BEACON_PCH_STANDARD})
  if(kind STREQUAL "test")
    list(APPEND headers ${BEACON_PCH_GTEST})
    target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    # Programs are compiled as position-independent executables.
    set_target_properties(${donor} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${donor} PRIVATE -fPIE ${BEACON_TEST_CODE_FLAGS})
  endif()
  if(qt STREQUAL "widgets")
    list(APPEND headers ${BEACON_PCH_QT_WIDGETS})
    target_link_libraries(${donor} PRIVATE Qt6::Widgets)
  elseif(qt STREQUAL "core")
    target_link_libraries(${donor} PRIVATE Qt6::Core)
  endif()
  if(visibility)
    set_target_properties(${donor} PROPERTIES CXX_VISIBILITY_PRESET ${visibility})
  endif()
  if(inlines_hidden)
    set_target_properties(${donor} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
  endif()
  target_precompile_headers(${donor} PRIVATE ${headers})
endfunction()

function(beacon_precompile_headers)
  beacon_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(imported OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(disabled OR own OR reused)
      continue()
    endif()
    get_target_property(is_test ${target} BEACON_TEST)
    if(is_test)
      set(kind test)
    elseif(type STREQUAL "EXECUTABLE")
      continue()
    else()
      set(kind library)
    endif()
    # Libraries keep none: their files are small, so loading the compiled
    # header costs about what it saves, and forcing Qt's headers into a file
    # that does not include them turns names like "slots" into Qt's macros.
    if(kind STREQUAL "library")
      continue()
    endif()
    beacon_link_closure(${target} links)
    if("Qt6::Widgets" IN_LIST links OR "Qt::Widgets" IN_LIST links)
      set(qt widgets)
    elseif("Qt6::Core" IN_LIST links OR "Qt::Core" IN_LIST links)
      set(qt core)
    else()
      set(qt "")
    endif()
    # Only C++ files take the headers; a target with C files keeps none.
    get_target_property(sources ${target} SOURCES)
    set(has_c FALSE)
    set(generated "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.c$")
        set(has_c TRUE)
      endif()
      if(source MATCHES "^${CMAKE_BINARY_DIR}/")
        list(APPEND generated ${source})
      endif()
    endforeach()
    if(has_c)
      continue()
    endif()
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    get_target_property(inlines_hidden ${target} VISIBILITY_INLINES_HIDDEN)
    if(NOT visibility)
      set(visibility "")
    endif()
    if(NOT inlines_hidden)
      set(inlines_hidden "")
    endif()
    beacon_pch_donor(${kind} "${qt}" "${visibility}" "${inlines_hidden}" donor)
    target_precompile_headers(${target} REUSE_FROM ${donor})
    # ccache caches files that use a compiled header only when the
    # preprocessed text names it (and with the sloppiness set where the
    # launcher is chosen). A header that cannot be used is a warning, not an
    # error: the file then parses the header set as text, which compiles the same.
    # GCC 12 no longer treats the standard library's code restored from a
    # compiled header as system-header code, so its known false alarms about
    # bounds and string copies inlined from std::string show up; they stay
    # warnings there instead of failing the build.
    target_compile_options(${target} PRIVATE -fpch-preprocess -Wno-error=invalid-pch
      -Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=stringop-overread -Wno-error=restrict)
    if(kind STREQUAL "test")
      target_compile_options(${target} PRIVATE ${BEACON_TEST_CODE_FLAGS})
    endif()
    # Generated files (version stamps, module resources) include nothing the
    # set holds; loading it would only cost time.
    if(generated)
      set_source_files_properties(${generated} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL beacon_precompile_headers)
