// Pavrel Migrator: the wizard that moves Notes databases into GroupWise remote mailboxes.
#include "PavrelEmlConverterGuiApp.h"

int main(int argc, char** argv) {
    return PavrelMigratorMain(argc, argv);
}
