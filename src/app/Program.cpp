#include "app/Program.h"

#include "ui/TessarineProfileManager.h"
#include "ui/formEnterName.h"
#include "ui/formInfo.h"
#include "win/Application.h"
#include "common/StartSteps.h"
#include "common/SystemLibrary.h"

int RunProgram(HINSTANCE instance, int showCommand) {
    KeepLibrarySearchToSystemFolder();
    Application& app = Application::Instance();
    app.Initialize(instance);
    app.showMainWindow = false;
    StepEnded("initialize");

    // The windows live until the program ends. They are created in this
    // order; the main window decides the run mode while it is created,
    // before the dialogs exist.
    TForm1 form1;
    TForm2 form2;
    TformManager formManager(form1, form2);
    GuardHandler([&] { formManager.Create(); });
    app.SetMainWindow(&formManager);
    StepEnded("main window");
    // Only a run that shows the window can show the dialogs: "/auto" and
    // "/restore" have done their work while the main window was created and
    // end now, without making two windows that nothing would show.
    if (app.showMainWindow) {
        GuardHandler([&] { form1.Create(); });
        StepEnded("name dialog");
        GuardHandler([&] { form2.Create(); });
        StepEnded("info window");
    }

    // 0 but after a "/restore" that failed, whose code tells a script why.
    const int exitCode = app.Run(showCommand);
    StepEnded("run");
    return exitCode;
}
