// String and template ids of the language libraries. Copy step and program group step.
#pragma once
