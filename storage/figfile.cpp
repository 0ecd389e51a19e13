// SPDX-License-Identifier: MIT
// The log file itself: in what order a save does its steps, and how a read
// gets one whole log. Every step is carried out through LogDisk, LogFolder,
// LogLock and TempFile, which each system implements with its own calls.

#include "storage/figfile.h"

#include <memory>
#include <string>

#include "storage/figformat.h"
#include "storage/figreader.h"
#include "storage/keptcopies.h"
#include "storage/logfolder.h"

namespace tankrel {

namespace {

// "File not found": the backup went between the look and the read.
constexpr int kFileNotFound = 2;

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
        folder.createTemp(oldExists ? NewFileAccess::OnlyMe : NewFileAccess::AsANewLog,
                          oldExists ? IfNameTooLong::Nothing : IfNameTooLong::Fail);
    if (!temp) return false;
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

void replaceFile(LogDisk& disk, const std::string& path, std::string_view content) {
    // The folder is needed open for its flush; a save that could not make
    // the new name durable would report success for what a power cut undoes.
    const std::unique_ptr<LogFolder> folder = disk.openFolder(disk.replacementTarget(path));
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
    settleBackup(*folder, *lock);
    OldLog old;
    if (lock->logExists()) {
        old = readOldLog(*folder, folder->logName(), lock->log());
        if (!old.complete)
            keepDamaged(*folder, folder->logName(), old, DamagedCopy::LinkOrCopy, lock->log());
    }
    std::unique_ptr<TempFile> newLog;
    if (!replaceAtomically(*folder, *lock, content, newLog)) {
        if (!old.complete)
            keepDamaged(*folder, folder->logName(), old, DamagedCopy::OwnData, lock->log());
        // A file too large to be a log gets no backup: its damaged copy is kept.
        if (old.readable) keepInPlaceBackup(*folder, *lock, old);
        lock->overwrite(content);
        removeInPlaceBackup(*folder);
    }
    removeLeftovers(*folder);
}

// Reads the log file at path into s.
void readLogFile(LogDisk& disk, const std::string& path, LogState& s) {
    const std::unique_ptr<ReadFile> file = disk.openPath(path);
    if (file->info().isRegular() && file->info().size > kMaxLogBytes) {
        throw troubleError(Trouble::TooLarge);
    }
    // A device can give bytes without end; no log is that long.
    size_t total = 0;
    std::string piece;
    FigByteStream in({}, [&]() -> std::string_view {
        piece = file->read(4096);
        total += piece.size();
        if (total > kMaxLogBytes) throw troubleError(Trouble::TooLarge);
        return piece;
    });
    parseFigStream(in, s);
}

}  // namespace

std::string FigPath(std::string_view executablePath) {
    // Only "/" separates folders here; a "." in a folder name never counts.
    const size_t last = executablePath.find_last_of("./");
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
        LogState read = s;
        if (haveBackup()) {
            try {
                readLogFile(disk, backup, read);
            } catch (const FileError& e) {
                if (e.code() == kFileNotFound && attempt < kAttempts) continue;
                s = read;
                throw;
            } catch (const Error&) {
                s = read;
                throw;
            }
            s = read;
            return;
        }
        try {
            readLogFile(disk, path, read);
        } catch (const Error&) {
            if (attempt < kAttempts && haveBackup()) continue;
            s = read;
            throw;
        }
        if (attempt < kAttempts && haveBackup()) continue;
        s = read;
        return;
    }
}

}  // namespace tankrel
