// Identifiers of the language libraries' strings that the program addresses by number.
#pragma once

#define IDS_DEFAULT_TITLE 10001
#define IDS_LANGUAGE_NAME 10002
