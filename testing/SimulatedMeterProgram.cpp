// A simulated Solenne on a pseudo-terminal, in a process of its own, for the
// tests that run the installed program against a meter: prints the line's
// device path (for BEACON_COM<n>) on a line of its own and serves the meter
// until its input ends. Its one argument says what it holds:
//   invalid  two readings listed oldest first, so the older one comes out
//            marked as one whose time was changed (the meter lists newest
//            first): a download shows the review first, then the summary
//   valid    the same two readings listed newest first: the summary first
//   silent   answers nothing at all, as a meter that is off or not in its cradle
#include <iostream>
#include <string>

#include "testing/MeterTestEnvironment.h"

int main(int argc, char** argv)
{
    using beacon::framedtext::sim::resultLine;
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind != "invalid" && kind != "valid" && kind != "silent") {
        std::cerr << "usage: beacon_simulated_meter invalid|valid|silent\n";
        return 2;
    }
    velmeter::testsupport::FramedMeterSimulator meter(velmeter::testsupport::kSolenne);
    const std::string older = resultLine(120, "0900", "261201", 0), newer = resultLine(95, "1000", "261202", 0);
    meter.setLines(kind == "valid" ? std::vector<std::string>{newer, older} : std::vector<std::string>{older, newer});
    if (kind == "silent") {
        beacon::framedtext::sim::Faults silent;
        silent.silent = true;
        meter.setFaults(silent);
    }
    std::cout << meter.devicePath() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}
