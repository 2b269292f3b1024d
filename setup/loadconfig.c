/* The load configuration of setup.exe: the libraries that its imports need in turn are looked
   for in the system folder only, never beside the program (a download folder) or on the PATH.
   The linker does not point the PE header at it; cmake/loadconfig.py does after linking, and
   finds it by its section's name. */
#include <stddef.h>
#include <windows.h>

#define OXLAN_SEARCH_SYSTEM32 0x0800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */

/* Up to the security cookie: the 32-bit loader of Windows XP accepts no other size, and
   without a handler table the image keeps its exception handling as without a configuration. */
#ifdef _WIN64
#define OXLAN_LOADCONFIG_SIZE sizeof(IMAGE_LOAD_CONFIG_DIRECTORY64)
#else
#define OXLAN_LOADCONFIG_SIZE offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SEHandlerTable)
#endif

__attribute__((used, section(".ldcfg"))) const IMAGE_LOAD_CONFIG_DIRECTORY oxlanLoadConfig = {
    .Size = OXLAN_LOADCONFIG_SIZE,
    .Reserved1 = OXLAN_SEARCH_SYSTEM32, /* DependentLoadFlags */
};
