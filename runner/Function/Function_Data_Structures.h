// The ds_* built-ins: containers addressed by integer ids.
#pragma once

// Registers every ds built-in (start-up).
void InitDSFunctions();
