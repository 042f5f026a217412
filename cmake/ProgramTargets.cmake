# beacon_program: everything the program needs at run time and nothing more,
# so that the first `scripts/run.sh` does not wait for the tests to build.
# It is every program, module, driver and satellite bundle that lands in Bin/
# (what scripts/install.sh installs) and is defined outside a test, benchmark
# or test-fixture folder: found, not listed, so that a new module or driver
# is part of it without an edit here. Static libraries come along as
# dependencies. The default target (all) still builds the tests.

# Whether `target` puts its file into Bin/.
function(beacon_lands_in_bin target out)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  elseif(type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY)$")
    get_target_property(dir ${target} LIBRARY_OUTPUT_DIRECTORY)
  elseif(type STREQUAL "UTILITY")
    get_target_property(dir ${target} BEACON_OUTPUT_DIR) # satellite bundles say where
    if(NOT dir)
      set(${out} FALSE PARENT_SCOPE)
      return()
    endif()
  else()
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  if(NOT dir OR dir STREQUAL BEACON_BIN_DIR)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(beacon_collect_program_targets dir out)
  set(found "")
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${dir}")
  if(NOT "/${rel}/" MATCHES "/(tests|bench|testing)/")
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      beacon_lands_in_bin(${target} in_bin)
      if(in_bin)
        list(APPEND found ${target})
      endif()
    endforeach()
  endif()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    beacon_collect_program_targets("${sub}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

beacon_collect_program_targets("${PROJECT_SOURCE_DIR}" beacon_program_targets)
add_custom_target(beacon_program)
add_dependencies(beacon_program ${beacon_program_targets})
