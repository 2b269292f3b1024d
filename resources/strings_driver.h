// String and template ids of the language libraries. Install driver: start errors, final message.
#pragma once

// Start errors: no Windows CE application manager, setup.cfg unreadable, DAO library missing.
#define IDS_DRIVER_NO_CEAPPMGR 2983
#define IDS_DRIVER_NO_CONFIG 2985
#define IDS_DRIVER_NO_DAO 2986
// The wizard's cancel question, and the final message ("$PROGRAM": the product's name).
#define IDS_DRIVER_CANCEL_QUESTION 2987
#define IDS_DRIVER_FINISHED 2994
// Another setup or removal of the same product runs ("$PROGRAM": the product's name).
#define IDS_DRIVER_BUSY 3482
// The folder given with /DIR cannot be an install directory ("$DIR": the folder).
#define IDS_DRIVER_BAD_DIR 3020
// A payload archive that cannot be installed ("$FILE": its name): missing, not a setup
// archive, damaged.
#define IDS_DRIVER_PAYLOAD_MISSING 3440
#define IDS_DRIVER_PAYLOAD_FOREIGN 3441
#define IDS_DRIVER_PAYLOAD_DAMAGED 3442
// A payload archive packed in a way this program cannot extract ("$FILE", "$WHAT": the method
// or feature, in the reader's words).
#define IDS_DRIVER_PAYLOAD_UNSUPPORTED 3477
// /VERIFY: the folder's payload decoded in full ("$FOLDER"); sound, or not ("$PROBLEM").
#define IDS_VERIFY_GOOD 3478
#define IDS_VERIFY_BAD 3479
// Lines of setup.cfg that cannot be read: "$FILE", "$COUNT", the first one's "$LINE" and "$TEXT";
// asks whether to go on without them.
#define IDS_DRIVER_CONFIG_LINES 3443
