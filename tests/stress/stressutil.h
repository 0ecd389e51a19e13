// SPDX-License-Identifier: MIT
#pragma once
// Helpers of the fault tests: forked children that are always reaped, pipes,
// logs that differ from each other, whole-file reads that tell a missing file
// from an empty one, and a small tmpfs mounted for one test.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "engine/logstate.h"
#include "storage/figfile.h"
#include "storage/figformat.h"
#include "tests/storage/storagetestutil.h"

namespace tankrel::stress {

// The log's name in every stress test's folder.
inline const char* const kLogName = "tankrel.fig";

// One complete log as a save writes it: the log and the window position.
struct SavedLog {
    LogState state;
    int32_t top = 10;
    int32_t left = 10;

    std::string bytes() const { return figFileContents(state, top, left); }
    // The 28 values a read of this log gives back.
    std::array<long double, 28> values() const {
        LogState read = state;
        read.SavedTop = top;
        read.SavedLeft = left;
        return test::lineValues(read);
    }
};

// Log number `seq` of writer `writer`: every pair gives a different file.
inline SavedLog numberedLog(int writer, int seq) {
    SavedLog log{test::exampleLog(), 100 + writer, seq};
    log.state.EntryCount = 2 + seq;
    log.state.Fuel1 = 10.25L + seq;
    log.state.TotalFuel = 10.25L * (seq + 1) + writer;
    log.state.Odo2 = 35123 + 300 * (seq + 1);
    return log;
}

// The log at `path` reads back as `log`, value for value.
inline void expectReadsBack(const std::string& path, const SavedLog& log) {
    LogState read;
    readFigFile(path, read, 0);
    EXPECT_TRUE(test::sameLineValues(test::lineValues(read), log.values()));
}

// The file's bytes; nullopt when nothing is at the path.
inline std::optional<std::string> fileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        bytes.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return bytes;
}

// Names the save's new file can have beside a log called `logName`: hidden,
// the log's name, the process id and a counter.
inline bool isTempName(const std::string& name, const std::string& logName) {
    const std::regex pattern("\\." + std::regex_replace(logName, std::regex("\\."), "\\.") +
                             "\\.[0-9]+-[0-9]+\\.tmp");
    return std::regex_match(name, pattern);
}

// A pipe whose ends close with it.
class Pipe {
public:
    Pipe() {
        if (::pipe2(m_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readFd() const { return m_fds[0]; }
    int writeFd() const { return m_fds[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

    bool writeAll(const void* data, size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(m_fds[1], p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    // Blocks until `size` bytes came or every write end is closed; returns the count read.
    size_t readSome(void* data, size_t size) {
        char* p = static_cast<char*>(data);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(m_fds[0], p + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    }
    // Everything until every write end is closed.
    std::string readToEnd() {
        std::string text;
        char buffer[256];
        for (;;) {
            const size_t n = readSome(buffer, sizeof buffer);
            text.append(buffer, n);
            if (n < sizeof buffer) return text;
        }
    }

private:
    void closeEnd(int end) {
        if (m_fds[end] >= 0) ::close(m_fds[end]);
        m_fds[end] = -1;
    }
    int m_fds[2] = {-1, -1};
};

// A forked child process running `body`, which returns the exit code. The
// child never returns into the test framework; an exception in it exits 100.
// A child still running when the object goes (a failed assertion) is killed
// and reaped.
class Child {
public:
    template <class Body>
    explicit Child(Body body) {
        m_pid = ::fork();
        if (m_pid < 0) throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            int code = 100;
            try {
                code = body();
            } catch (...) {
            }
            ::_exit(code);
        }
    }
    ~Child() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    void kill() const { ::kill(m_pid, SIGKILL); }
    // Waits for the end; returns the wait status.
    int wait() {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }
    // Whether it has ended, without waiting; the status goes to `status`.
    bool ended(int& status) {
        if (m_pid < 0) return true;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        m_pid = -1;
        return true;
    }

private:
    pid_t m_pid = -1;
};

inline std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + ::strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Gives the test process its own mount namespace with private propagation, so
// a tmpfs it mounts is seen by no other process and goes away with the
// process even when the test crashes. Has to run before any thread starts
// (unshare refuses a threaded process); without the rights it does nothing
// and TmpfsMount then reports why it cannot mount.
inline void enterPrivateMountNamespace() {
    if (::geteuid() != 0) return;
    if (::unshare(CLONE_NEWNS) != 0) return;
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
}

// A tmpfs of the given size on a fresh folder, unmounted and removed again
// with the object. mounted() is false, with the reason, where the system
// refuses (not root, or a container without the right to mount).
class TmpfsMount {
public:
    explicit TmpfsMount(size_t bytes) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tankrel-tmpfs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            m_reason = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        m_path = pattern;
        if (::geteuid() != 0) {
            m_reason = "mounting a tmpfs needs root";
            return;
        }
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", m_path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_reason = std::string("mount -t tmpfs refused: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~TmpfsMount() {
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty()) ::rmdir(m_path.c_str());
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& reason() const { return m_reason; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    std::string m_path;
    std::string m_reason;
    bool m_mounted = false;
};

// Writes a file at `path` until the file system has no room left, first in
// pages, then byte by byte, so that not one more byte fits.
inline void fillUp(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    const std::string page(4096, 'x');
    for (size_t chunk : {page.size(), size_t{1}}) {
        while (::write(fd, page.data(), chunk) == static_cast<ssize_t>(chunk)) {
        }
    }
    ::close(fd);
}

}  // namespace tankrel::stress
