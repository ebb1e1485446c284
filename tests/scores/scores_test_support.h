#pragma once

#include <functional>
#include <string>

// A fresh directory per test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeBytes(const std::string& path, const std::string& bytes);
std::string readBytes(const std::string& path);
bool exists(const std::string& path);

// Runs `action` in a forked child, so that it may lower limits, change its
// user or block without touching the test process. Returns what `action`
// returned, or a text starting with "child " when the child did not end well.
std::string runInChild(const std::function<std::string()>& action);

// The message of the Failure `action` throws, or "" when it throws none.
std::string failureOf(const std::function<void()>& action);
