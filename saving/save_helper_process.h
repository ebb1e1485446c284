#pragma once

#include <string>

#include "base/save_helper_rules.h"

class Host;

// Starts the save helper at `helperPath` for `request`, with no environment
// and no search of PATH, and waits for it to end while `host` keeps the
// window's events flowing. False when no helper could be started there;
// throws the InOutFailure it reports when it did not save.
bool saveThroughHelper(Host& host, const std::string& helperPath, const SaveRequest& request);
