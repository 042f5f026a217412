# VelUtilities re-exports the control library's header of identifiers (class,
# interface and dispatch ids, the type library's enumerations), so that its
# clients reach the controls by the same constants without linking them.
target_include_directories(VelUtilities PUBLIC ${PROJECT_SOURCE_DIR}/controls/include)
