// String and template ids of the language libraries. Install driver: start errors, final message.
#pragma once

// Start errors: no Windows CE application manager, setup.cfg unreadable, DAO library missing.
#define IDS_DRIVER_NO_CEAPPMGR 2983
#define IDS_DRIVER_NO_CONFIG 2985
#define IDS_DRIVER_NO_DAO 2986
// The wizard's cancel question, and the final message ("$PROGRAM": the product's name).
#define IDS_DRIVER_CANCEL_QUESTION 2987
#define IDS_DRIVER_FINISHED 2994
// A payload archive that cannot be installed ("$FILE": its name): missing, not a setup
// archive, damaged.
#define IDS_DRIVER_PAYLOAD_MISSING 3440
#define IDS_DRIVER_PAYLOAD_FOREIGN 3441
#define IDS_DRIVER_PAYLOAD_DAMAGED 3442
// Lines of setup.cfg that cannot be read: "$FILE", "$COUNT", the first one's "$LINE" and "$TEXT";
// asks whether to go on without them.
#define IDS_DRIVER_CONFIG_LINES 3443
