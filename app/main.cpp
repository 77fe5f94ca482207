// Kelpie_AP: the desktop program.
#include "app/window/kelpie_ap_app.h"

int main(int argc, char** argv) { return kelpie::CKelpie_APApp(argc, argv).Run(); }
