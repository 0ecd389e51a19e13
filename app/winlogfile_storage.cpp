// SPDX-License-Identifier: MIT
// The log file through storage/, which keeps every promise of a save.
#include "app/winlogfile.h"
#include "storage/figfile.h"

namespace tankrel {

namespace {

class StorageLogFile : public LogFile {
public:
    explicit StorageLogFile(std::string path) : m_path(std::move(path)) {}
    void read(LogState& s, double today) override { readFigFile(m_path, s, today); }
    void write(const LogState& s, int32_t windowTop, int32_t windowLeft) override {
        writeFigFile(m_path, s, windowTop, windowLeft);
    }

private:
    std::string m_path;
};

}  // namespace

std::unique_ptr<LogFile> makeFigLogFile(const std::string& executablePath) {
    return std::make_unique<StorageLogFile>(FigPath(executablePath));
}

}  // namespace tankrel
