#pragma once
// The program's end, once it was asked for from outside (a shutdown, a
// logout, Ctrl+C): announced here, one per process, so that work waiting
// on a device (a meter that does not answer) gives up at once instead of
// waiting out the device's time-outs. Whoever waits on a descriptor also
// waits on EndDescriptor(), which turns readable at the announcement.
namespace platform::sys {

// Any thread; the second and later announcements change nothing.
void AnnounceProgramEnd();
bool ProgramEndAnnounced();
// Readable once the end was announced; -1 when it could not be made (then
// only ProgramEndAnnounced() tells).
int ProgramEndDescriptor();

} // namespace platform::sys
