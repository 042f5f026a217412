// A module the version tests stamp in several ways (see CMakeLists.txt).
extern "C" int StampedModuleAnswer() { return 42; }
