// The program's own run (RunProgram, as main calls it), which appends to
// phases.txt in the working folder how many milliseconds after the process
// was created each step of the start ended. Used to find where the start-up
// time goes.
#include <windows.h>

#include <cstdio>

#include "BareCommon.h"
#include "app/Program.h"

namespace {
struct Phases {
    double at[8]{};
    int count = 0;
    void Mark() {
        at[count++] = SinceProcessCreated();
        // Written before the message loop too: an interactive start is ended
        // from outside, without running destructors.
        if (count == 5) Write("before-loop");
        if (count == 6) Write("ended");
    }
    void Write(const char* when) const {
        if (FILE* out = _wfopen(L"phases.txt", L"a")) {
            std::fprintf(out, "%s: main %.1f initialize %.1f formManager %.1f form1 %.1f form2 %.1f run %.1f\n",
                         when, at[0], at[1], at[2], at[3], at[4], at[5]);
            std::fclose(out);
        }
    }
};
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    Phases phases;
    phases.Mark();
    return RunProgram(instance, showCommand, [&](const char*) { phases.Mark(); });
}
