#pragma once
// The one driver host object of the process, shared by every live CoMeter,
// and the file name of the driver connected last. The host is created for the
// first object and counted by the live objects: the last one to go signs the
// meter off when it is still online, releases the host and resets the state
// word, so no object is ever left calling a freed host.
#include <functional>
#include <string>

#include "VelCom32/VelCom32.h"

namespace velmeter {

using VELCOM32Lib::ICom32;

// Creates a driver host object; the default creates Com32 by its class
// identifier (in-process server). Tests put a double in its place.
using HostFactory = std::function<HRESULT(ICom32** host)>;
void SetHostFactory(HostFactory factory);

// Counts one more live object, creating the host for the first; a failure
// leaves nothing counted and the host empty.
HRESULT AcquireSharedCom32();
// Counts one object less. For the last one, `signOff` runs first while the
// meter is still online; then the host goes and the state word is reset.
void ReleaseSharedCom32(const std::function<void()>& signOff);
// The host, null while no object lives.
ICom32* SharedCom32();

// The driver file the host reported at the last successful connect (at most
// 39 characters), kept after a disconnect for the error log.
std::string ConnectedDriverName();
void SetConnectedDriverName(BSTR hostText);

} // namespace velmeter
