// A module whose version stamp is there but too short to hold the versions,
// as a damaged or foreign build might carry one.
__asm__(".pushsection .note.beacon.version, \"a\", %note\n"
        ".balign 4\n"
        ".long 7, 8, 1\n"
        ".asciz \"Beacon\"\n"
        ".balign 4\n"
        ".long 0x30000, 0xc\n"
        ".popsection\n");

extern "C" int BadStampModuleAnswer() { return 42; }
