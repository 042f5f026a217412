// A module of its own for the frame's tests: copied with the bundles a case
// needs into a folder, it is the owner whose satellites the frame loads.
extern "C" int FrameFixtureModuleAnchor() { return 0; }
