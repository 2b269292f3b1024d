// The install steps: the step callbacks of the install wizard that the install driver puts in
// its step table, and the copy worker. Each callback runs its page and answers a navigation code.
#pragma once

#include <windows.h>

#include "core/strings.h"

class SETUPDIALOGBOX;
class DATADIALOG;

#include "core/strings.h"

namespace SETUP {
// The thread function of the copy step: extracts the payload, writes the record; returns 0.
unsigned __stdcall ActualCopy(void* workerArguments);
// The product's name for its run folder: IniKey, else AppName.
STRING ProductKey();
// Runs the product's "service.exe" in `folder` with `argument` and waits for it; false when it
// is missing, the system is not of the NT family, or it did not start. `exitCode` may be null.
bool RunServiceProgram(const STRING& folder, const char* argument, int* exitCode);
}  // namespace SETUP

int WelcomeStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int LicenseStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int DirectoryStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int CopyStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int GroupStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int AdvertiseStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
int FinishStep(SETUPDIALOGBOX* frame, DATADIALOG* page);
