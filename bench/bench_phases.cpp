// The program's own run (RunProgram, as main calls it), which appends to
// phases.txt in the working folder how many milliseconds after the process
// was created each step of the start ended (the steps the start names, see
// common/StartSteps.h). Used to find where the start-up time goes.
#include <windows.h>

#include <map>
#include <string>

#include "BareCommon.h"
#include "app/Program.h"
#include "common/StartSteps.h"

namespace {
// The steps by name, in the order they ended; a name that comes again (each
// window makes its own controls) is numbered, "window#2".
class Phases {
public:
    void Mark(const char* step) {
        std::string name = step;
        for (char& c : name)
            if (c == ' ') c = '_';
        if (const int seen = ++seen_[name]; seen > 1) name.append(1, '#').append(std::to_string(seen));
        steps_.Mark(name.c_str());
        // Written before the message loop too: an interactive start is ended
        // from outside, without running destructors.
        if (name == "message_loop") steps_.Write("before-loop");
        if (name == "run") steps_.Write("ended");
    }

private:
    BareSteps steps_;
    std::map<std::string, int> seen_;
};
Phases phases;
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    phases.Mark("main");
    stepRecorder = [](const char* step) { phases.Mark(step); };
    return RunProgram(instance, showCommand);
}
