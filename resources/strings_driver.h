// String and template ids of the language libraries. Install driver: start errors, final message.
#pragma once
