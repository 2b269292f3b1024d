// String and template ids of the language libraries. Install pages: welcome, licence, directory, advertising, finish.
#pragma once
