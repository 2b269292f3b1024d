// The install steps: the step callbacks of the install wizard that the install driver puts in
// its step table, and the copy worker. Each callback runs its page and answers a navigation code.
#pragma once

#include <windows.h>

class SETUPDIALOGBOX;
class DATADIALOG;

#include "core/strings.h"

namespace SETUP {
// The thread function of the copy step: extracts the payload, writes the record; returns 0.
unsigned __stdcall ActualCopy(void* workerArguments);
// How the last copy step ended when it was rolled back, -1 when it completed or did not run:
// SETUPEXIT_COPYFAILED after a declined retry; after a cancel SETUPEXIT_CANCELLED when the
// rollback restored everything, SETUPEXIT_PARTIAL when some of it waits for the next restart.
extern int gCopyExitCode;
// Runs service.exe of `installDir` with `argument` synchronously; false when it did not start.
bool RunService(const STRING& installDir, const char* argument, int* exitCode);
// The product's name for its run folder: IniKey, else AppName.
STRING ProductKey();
}  // namespace SETUP

int WelcomeStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int LicenseStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int DirectoryStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int CopyStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int GroupStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int AdvertiseStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int FinishStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
