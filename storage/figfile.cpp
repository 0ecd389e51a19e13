// SPDX-License-Identifier: MIT
// The log file itself: in what order a save does its steps, and how a read
// gets one whole log. Every step is carried out through LogDisk, LogFolder,
// LogLock and TempFile, which each system implements with its own calls.

#include "storage/figfile.h"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/keptcopies.h"
#include "storage/knownlogs.h"
#include "storage/logfolder.h"

namespace tankrel {

namespace {

std::atomic<size_t> g_logSizeLimit{kMaxLogBytes};

// "File not found": the backup went between the look and the read.
constexpr int kFileNotFound = 2;
constexpr size_t kReadPiece = 4096;

// The new log written beside the old one and put in its place. False, with
// nothing changed, where that cannot keep the old file's owner or group or
// cannot rename onto the name (a file bind-mounted there); then the log has
// to be written in place.
//
// The new file is locked before it takes the log's place, and `held` keeps
// it locked until the save has ended: no other save starts on it meanwhile.
bool replaceAtomically(LogFolder& folder, const LogLock& lock, std::string_view content,
                       std::unique_ptr<TempFile>& held) {
    const bool oldExists = lock.logExists();
    std::unique_ptr<TempFile> temp =
        folder.createTemp(oldExists ? NewFileAccess::OnlyMe : NewFileAccess::AsANewLog);
    temp->holdSaveLock();
    if (oldExists && !temp->takeOverFrom(lock.log())) return false;
    temp->write(content);
    if (!temp->commit(folder.logName(),
                      oldExists ? IfNotRenamable::GiveUp : IfNotRenamable::Fail)) {
        return false;
    }
    held = std::move(temp);
    return true;
}

// Removes the new files of earlier saves of this log that were killed before
// they finished. Failures here fail no save.
void removeLeftovers(LogFolder& folder) {
    for (const std::string& candidate : folder.names()) {
        if (isTempOf(candidate, folder.logName())) folder.removeIfAbandoned(candidate);
    }
}

// Keeps what the save is about to replace: a file that is no whole log, and a
// whole log this copy has not seen (read or written) as it is.
void keepWhatIsReplaced(LogFolder& folder, const LogLock& lock, const OldLog& old,
                        const std::optional<std::string>& known, DamagedCopy how) {
    if (!old.info.exists()) return;
    if (!old.complete) {
        keepCopy(folder, folder.logName(), old, KeptCopy::Damaged, how, lock.log());
    } else if (!known || *known != old.bytes) {
        keepCopy(folder, folder.logName(), old, KeptCopy::Replaced, how, lock.log());
    }
}

void replaceFile(LogDisk& disk, const std::string& path, std::string_view content) {
    const std::string target = disk.replacementTarget(path);
    const std::optional<std::string> known = knownLog(target);
    // The folder is needed open for its flush; a save that could not make
    // the new name durable would report success for what a power cut undoes.
    const std::unique_ptr<LogFolder> folder = disk.openFolder(target);
    const std::unique_ptr<LogLock> lock = folder->lockLog();
    if (lock->logExists() && !lock->log().isRegular()) {
        // A device or pipe is written to, not replaced by a file.
        lock->writeToDevice(content);
        return;
    }

    // Another user's file, perhaps made to catch what is saved into it.
    if (lock->logExists() && !folder->mayWriteInto(lock->log())) {
        throw troubleError(Trouble::NotAllowed);
    }
    settleBackup(*folder, *lock, known);
    OldLog old;
    if (lock->logExists()) old = readOldLog(*folder, folder->logName(), lock->log());
    keepWhatIsReplaced(*folder, *lock, old, known, DamagedCopy::LinkOrCopy);
    std::unique_ptr<TempFile> newLog;
    if (!replaceAtomically(*folder, *lock, content, newLog)) {
        keepWhatIsReplaced(*folder, *lock, old, known, DamagedCopy::OwnData);
        // A file too large to be a log gets no backup: its damaged copy is kept.
        if (old.readable) keepInPlaceBackup(*folder, *lock, old);
        lock->overwrite(content);
        rememberLog(target, content);
        removeInPlaceBackup(*folder);
    } else {
        rememberLog(target, content);
    }
    removeLeftovers(*folder);
}

// The bytes of a file, up to the size limit, and the error that ended the
// reading early (a failed read, or more bytes than any log has).
struct FileBytes {
    FileInfo info;
    std::string bytes;
    std::exception_ptr error;
};

FileBytes readBytes(LogDisk& disk, const std::string& path) {
    FileBytes read;
    const std::unique_ptr<ReadFile> file = disk.openPath(path);
    read.info = file->info();
    const size_t limit = logSizeLimit();
    if (read.info.isRegular() && read.info.size > limit) throw troubleError(Trouble::TooLarge);
    try {
        for (;;) {
            const std::string piece = file->read(kReadPiece);
            read.bytes += piece;
            // A device can give bytes without end; no log is that long.
            if (read.bytes.size() > limit) {
                read.bytes.resize(limit);
                throw troubleError(Trouble::TooLarge);
            }
            if (piece.size() < kReadPiece) break;
        }
    } catch (const FileError&) {
        read.error = std::current_exception();
    }
    return read;
}

// Parses the bytes into s; the error that ended the reading is raised where
// the reader reaches the end of the bytes, as it would have been on reading
// on, so the slots of the lines before it hold their new values.
void parseBytes(const FileBytes& read, LogState& s) {
    bool given = false;
    FigByteStream in({}, [&]() -> std::string_view {
        if (!given) {
            given = true;
            // An empty piece would end the data before the error is raised.
            if (!read.bytes.empty()) return read.bytes;
        }
        if (read.error) std::rethrow_exception(read.error);
        return {};
    });
    parseFigStream(in, s);
}

// Reads the file at path into s. A plain file is read a second time: a save
// in place may have written it while it was read, and two reads that differ
// give nullopt (read again). Otherwise the bytes that were parsed.
std::optional<std::string> readLogFile(LogDisk& disk, const std::string& path, LogState& s) {
    const FileBytes first = readBytes(disk, path);
    if (first.info.isRegular() && !first.error) {
        const FileBytes second = readBytes(disk, path);
        if (second.error || second.bytes != first.bytes) return std::nullopt;
    }
    parseBytes(first, s);
    return first.bytes;
}

}  // namespace

size_t logSizeLimit() { return g_logSizeLimit.load(); }

LogSizeLimitForTests::LogSizeLimitForTests(size_t bytes)
    : m_previous(g_logSizeLimit.exchange(bytes)) {}

LogSizeLimitForTests::~LogSizeLimitForTests() { g_logSizeLimit.store(m_previous); }

std::string FigPath(std::string_view executablePath) {
    // A "." in a folder's name never counts.
    const size_t last = executablePath.find_last_of("." + std::string(pathSeparators()));
    if (last != std::string_view::npos && executablePath[last] == '.') {
        executablePath = executablePath.substr(0, last);
    }
    return std::string(executablePath) + ".fig";
}

void writeFigFile(const std::string& path, const LogState& s, int32_t windowTop, int32_t windowLeft,
                  LogDisk& disk) {
    // Formed first: a value that cannot be written touches no file.
    const std::string content = figFileContents(s, windowTop, windowLeft);
    replaceFile(disk, path, content);
}

void readFigFile(const std::string& path, LogState& s, double today, LogDisk& disk) {
    // Nothing at the path, or a folder there: no log yet.
    const FileInfo there = disk.lookAt(path, Links::Follow, TooLongName::IsAnError);
    if (!there.exists() || there.kind == FileKind::Folder) {
        SetEmptyLog(s, today);
        return;
    }

    // While a save writes in place, or after one was cut short, the log is
    // the backup that save kept, until a save ends and removes it. A save
    // may start or end while this reads: a backup that has gone means the
    // log is whole again, and one that appeared while the log was read means
    // that read may have seen a log half written.
    const std::string target = disk.replacementTarget(path);
    const std::string backup = disk.besideLog(target, inPlaceBackupName(disk.nameOf(target)));
    auto haveBackup = [&] {
        // A path at the length limit has no room for the backup's longer name.
        const FileInfo kept =
            disk.lookAt(backup, Links::DoNotFollow, TooLongName::MeansNothingThere);
        // Another user's file under the backup's name is not the log.
        return kept.isRegular() &&
               mayBeOurs(kept, disk.lookAt(path, Links::Follow, TooLongName::IsAnError));
    };
    // Each attempt reads into a copy; the one that counts is handed over,
    // also when it fails part way (s then holds what was read up to there).
    constexpr int kAttempts = 4;
    for (int attempt = 1;; ++attempt) {
        const bool lastAttempt = attempt == kAttempts;
        LogState read = s;
        std::optional<std::string> bytes;
        if (haveBackup()) {
            try {
                bytes = readLogFile(disk, backup, read);
            } catch (const FileError& e) {
                if (e.code() == kFileNotFound && !lastAttempt) continue;
                s = read;
                throw;
            } catch (const Error&) {
                s = read;
                throw;
            }
        } else {
            try {
                bytes = readLogFile(disk, path, read);
            } catch (const Error&) {
                if (!lastAttempt && haveBackup()) continue;
                s = read;
                throw;
            }
            if (bytes && !lastAttempt && haveBackup()) continue;
        }
        // The file changed between two reads, at every attempt: a save in
        // place that does not end.
        if (!bytes) {
            if (!lastAttempt) continue;
            throw troubleError(Trouble::Busy);
        }
        s = read;
        rememberLog(target, *bytes);
        return;
    }
}

}  // namespace tankrel
