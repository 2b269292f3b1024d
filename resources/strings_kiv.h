// String and template ids of the language libraries. Built-in KIV product hooks: their pages and questions.
#pragma once
