// BUNDLERUN: the start of a self-extracting setup (setupbundle's output): checks the archive
// behind the program, unpacks it into a new folder below TEMP, runs the setup there, removes it.
#pragma once

namespace BUNDLERUN {

// Whether this program is a bundle. When it is, the whole run happens here: `exitCode` gets the
// unpacked setup's exit code, or 5 for a damaged bundle (nothing unpacked or run), or 1 when it
// could not be unpacked or started. Called before the application frame reads any file of the
// program's folder or loads a library from it: a bundle sits alone, in a download folder.
bool Run(int* exitCode);

}  // namespace BUNDLERUN
