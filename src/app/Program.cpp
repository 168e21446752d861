#include "app/Program.h"

#include "ui/TessarineProfileManager.h"
#include "ui/formEnterName.h"
#include "ui/formInfo.h"
#include "win/Application.h"
#include "common/SystemLibrary.h"

int RunProgram(HINSTANCE instance, int showCommand, const std::function<void(const char*)>& stepEnded) {
    auto ended = [&](const char* step) {
        if (stepEnded) stepEnded(step);
    };
    KeepLibrarySearchToSystemFolder();
    Application& app = Application::Instance();
    app.Initialize(instance);
    app.showMainWindow = false;
    ended("initialize");

    // The windows live until the program ends. They are created in this
    // order; the main window decides the run mode while it is created,
    // before the dialogs exist.
    TForm1 form1;
    TForm2 form2;
    TformManager formManager(form1, form2);
    GuardHandler([&] { formManager.Create(); });
    app.SetMainWindow(&formManager);
    ended("main window");
    GuardHandler([&] { form1.Create(); });
    ended("name dialog");
    GuardHandler([&] { form2.Create(); });
    ended("info window");

    // 0 but after a "/restore" that failed, whose code tells a script why.
    const int exitCode = app.Run(showCommand);
    ended("run");
    return exitCode;
}
