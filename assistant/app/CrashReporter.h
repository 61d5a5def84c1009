#pragma once

namespace crashreporter {

// Loads "crashreport.dll" from the program folder and sets it up for this
// run. The reporter is optional: a missing library or export skips the rest.
// The library stays loaded for the whole run.
void load();

}  // namespace crashreporter
