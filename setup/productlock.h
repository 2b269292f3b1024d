// PRODUCTLOCK: the named mutex that lets one setup or removal of a product run at a time, so
// that a second one ends with SETUPEXIT_BUSY (1618), which deployment tools retry later.
#pragma once

#include "core/strings.h"

namespace PRODUCTLOCK {
// The mutex's name for the product key (its IniKey): the key in capitals, since the record's
// key ignores case, with "\" (a namespace separator for the system) made "_".
STRING MutexName(const STRING& key, bool global);
// Takes the product's lock, waiting up to `waitMs` for a holder that is just ending (a removal's
// first instance handing over to its copy). False when another run holds it. An empty key, or a
// system that makes no such mutex, is no reason to stop: logged, true.
bool Take(const STRING& key, int waitMs = 0);
// Tells the user in a box captioned `caption` that another run of `product` holds the lock, so
// that an interactive second start does not end without a word; a silent run only logs it.
void TellBusy(const STRING& caption, const STRING& product);
// Gives the lock up (a removal's first instance, just before its copy starts).
void Release();
}  // namespace PRODUCTLOCK
