// unzipper: the archive reader as a command-line program, for people, tests and benchmarks.
//   unzipper -v archive                       verbose listing
//   unzipper -qq archive pattern -d directory  quiet extraction of the matching entries
#include "archive/zipreader.h"

int main(int argc, char** argv) { return ZipReaderMain(argc, argv); }
