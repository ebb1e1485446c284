/*
 * Provides helpers for the score tests: whole-file reads and writes, a runner that executes an
 * action in a forked child and brings its text back through a pipe, and a wrapper that turns a
 * thrown Failure into its message.
 */
#include "tests/base/scores_test_support.h"

#include "base/failure.h"

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Looks at the link itself, so a dangling symlink counts as existing.
bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

std::string runInChild(const std::function<std::string()>& action) {
    int channel[2];
    if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(channel[0]);
        // A child that hangs must not outlive the test run.
        ::alarm(30);
        std::string answer;
        try {
            answer = action();
        } catch (const std::exception& e) {
            answer = std::string("child threw: ") + e.what();
        }
        size_t sent = 0;
        while (sent < answer.size()) {
            // A write may take fewer bytes than asked; the loop goes on from where it stopped.
            const ssize_t n = ::write(channel[1], answer.data() + sent, answer.size() - sent);
            // _exit runs no destructors or exit handlers, so the child cannot remove temporary
            // files the parent still uses.
            if (n <= 0) ::_exit(2);
            sent += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char chunk[256];
    // The parent's write end is closed by now, so read returns 0 once the child has ended.
    ssize_t n;
    while ((n = ::read(channel[0], chunk, sizeof chunk)) > 0) answer.append(chunk, static_cast<size_t>(n));
    ::close(channel[0]);
    // Waiting comes after the pipe is drained; a child with a long answer would otherwise block in
    // write and not end.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child ended abnormally: " + std::to_string(status);
    return answer;
}

// Exceptions other than Failure pass on to the caller.
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return "";
}
