// The call interface of setup hooks: the shapes of the two entry points that a hook library
// "SETUPHOOK" exports ("NewSetupHook", "SetupHook") and the auxiliary code of the ADMIN verb.
#pragma once

#include <windows.h>

// The main hook: reason, value, then four slots that carry a handle, a pointer or a number.
// Pointer-sized slots keep the 64-bit build sound; on 32-bit Windows they are the six 4-byte
// standard-call arguments that separately built hook libraries expect.
typedef int(WINAPI* NEWSETUPHOOKPROC)(int reason, int value, INT_PTR p3, INT_PTR p4, INT_PTR p5,
                                      INT_PTR p6);
// The auxiliary hook: a code and a NUL-terminated text, which may be null.
typedef int(WINAPI* SETUPHOOKPROC)(int code, const char* text);

// Auxiliary code of the ADMIN command verb; the text is the verb's word, a non-zero result success.
#define SETUPHOOK_ADMIN 256
