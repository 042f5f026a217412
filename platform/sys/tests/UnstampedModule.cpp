// A module built without a version stamp, for the stamp reader's tests.
extern "C" int UnstampedModuleAnswer() { return 42; }
