// JOURNALFOLDER: the folders that hold copy journals. Made with an access list that lets only
// SYSTEM and Administrators write, and trusted again only while they are still so.
#pragma once

#include <string>

#include "core/strings.h"

namespace JOURNALFOLDER {

// What the system says of `folder`, without following a link: its attributes and its security
// descriptor (owner and access list, self-relative). False when it cannot be asked (missing).
typedef bool (*QUERY)(const STRING& folder, unsigned long* attributes, std::string* descriptor);
// Replaces the system's answer (a stand-in of the tests); null restores the system's.
void SetQuery(QUERY query);

// Why a folder with these attributes and this security descriptor is not trusted; null when it
// is: a plain folder (no link, junction or other reparse point), owned by SYSTEM or
// Administrators, whose access list lets nobody else write to it or to what it will hold.
STRING Distrust(unsigned long attributes, const void* descriptor);
// Distrust of `folder` as the system (or the stand-in) describes it; "missing" when absent.
STRING Check(const STRING& folder);
// Creates `folder` with the explicit access list (SYSTEM and Administrators full control,
// nothing inherited from above); false (logged) when it exists already or cannot be made.
bool Make(const STRING& folder);
// That access list, in the system's descriptor language.
extern const char kAccessList[];

}  // namespace JOURNALFOLDER
