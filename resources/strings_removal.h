// String and template ids of the language libraries. Removal wizard: feedback, remove mode, removal pages and texts.
#pragma once
