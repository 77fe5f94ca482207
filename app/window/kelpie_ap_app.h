// CKelpie_APApp: runs the main window as a modal dialog; the program ends when it closes.
#pragma once

#include "platform/ui/application.h"

namespace kelpie {

class CKelpie_APApp {
public:
    CKelpie_APApp(int& argc, char** argv);
    int Run();

private:
    ui::Application application_;
};

}  // namespace kelpie
