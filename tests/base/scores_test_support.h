#pragma once

#include <functional>
#include <string>

#include "tests/support/temp_dir.h"

void writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);
bool exists(const std::string& path);

// Runs `action` in a forked child, so that it may lower limits, change its
// user or block without touching the test process. Returns what `action`
// returned, or a text starting with "child " when the child did not end well.
std::string runInChild(const std::function<std::string()>& action);

// The message of the Failure `action` throws, or "" when it throws none.
std::string failureOf(const std::function<void()>& action);
