# VelUtilities' satellite bundles: one VelUtilities<LLL>.rcc per language folder
# of resources/ (ENU and ENG ship; a new folder is a new bundle).
file(GLOB velutilities_languages LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/resources/*)
foreach(dir IN LISTS velutilities_languages)
  get_filename_component(lang ${dir} NAME)
  if(IS_DIRECTORY ${dir} AND lang MATCHES "^[A-Z][A-Z][A-Z]$")
    beacon_add_satellite(VelUtilities ${lang} ${dir})
  endif()
endforeach()
