// Every dialog template of a language library made into a window as the program shows it: the
// texts the program gives controls before they are seen put in, a wizard page inside a frame.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The string `id` of `library` ("" when it has none).
std::string LibraryText(HMODULE library, int id);

// Calls `visit` with each template of `library` but the wizard frame: a wizard page inside the
// library's frame (made with `owner`) in the place and size the wizard gives it, any other
// template owned by that frame; the window is destroyed after the call. `visit` gets the window and the template's id.
// False when a template could not be made.
bool ForEachTemplate(HMODULE library, HWND owner, const std::function<void(HWND, int)>& visit);
