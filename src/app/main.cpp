// Tessarine Profile Manager: keeps named copies of the dock's configuration
// and puts them back. Started with "/auto" it rotates the automatic backups
// and starts the dock without showing a window; started with "/restore NAME"
// it closes the dock, restores that profile and starts the dock again, also
// without a window.
#include <windows.h>

#include "win/Application.h"
#include "win/SystemLibrary.h"
#include "ui/TessarineProfileManager.h"
#include "ui/formEnterName.h"
#include "ui/formInfo.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    KeepLibrarySearchToSystemFolder();
    Application& app = Application::Instance();
    app.Initialize(instance);
    app.showMainWindow = false;

    // The windows live until the program ends. They are created in this
    // order; the main window decides the run mode while it is created,
    // before the dialogs exist.
    TForm1 form1;
    TForm2 form2;
    TformManager formManager(form1, form2);
    GuardHandler([&] { formManager.Create(); });
    app.SetMainWindow(&formManager);
    GuardHandler([&] { form1.Create(); });
    GuardHandler([&] { form2.Create(); });

    // 0 but after a "/restore" that failed, whose code tells a script why.
    return app.Run(showCommand);
}
