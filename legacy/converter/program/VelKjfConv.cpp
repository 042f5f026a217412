// VelKjfConv: converts the older program's patients into one exchange file.
#include <clocale>

#include "ConverterProgram.h"
#include "platform/sys/Files.h"
#include "platform/sys/Library.h"
#include "platform/sys/ProcessMemory.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
    // The converter reads and writes whole tables again and again.
    platform::sys::KeepFreedMemoryForReuse();
    platform::ui::Application application(argc, argv);
    // Stored and exchanged numbers never follow the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    return VelKjfConv::RunConverterProgram(platform::sys::DirectoryOf(platform::sys::ModuleFileName(nullptr)), true);
}
