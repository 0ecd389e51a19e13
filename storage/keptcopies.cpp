// SPDX-License-Identifier: MIT
#include "storage/keptcopies.h"

#include <memory>

#include "storage/figfile.h"
#include "storage/figreader.h"
#include "storage/logsiblings.h"

namespace tankrel {

namespace {

constexpr size_t kPiece = 1 << 16;

// Whether the file `copy` holds the same bytes as the file `source`. A copy
// this user cannot open or read counts as another file.
bool sameContent(LogFolder& folder, const std::string& source, const std::string& copy) {
    const std::unique_ptr<ReadFile> log = folder.openToRead(source, nullptr, IfCannotOpen::Fail);
    const std::unique_ptr<ReadFile> other =
        folder.openToRead(copy, nullptr, IfCannotOpen::NothingWhateverWhy);
    if (!other) return false;
    for (;;) {
        const std::string piece = log->read(kPiece);
        std::string otherPiece;
        try {
            otherPiece = other->read(kPiece);
        } catch (const FileError&) {
            return false;
        }
        if (piece != otherPiece) return false;
        if (piece.size() < kPiece) return true;
    }
}

// A copy of the file `from` with its own data under the name `to` (replaced
// when it exists), durable before it gets that name, shared like `fromInfo`.
// A file beyond the size limit is not copied (Trouble::TooLarge).
void copyFile(LogFolder& folder, const std::string& from, const std::string& to,
              const FileInfo& fromInfo) {
    const size_t limit = logSizeLimit();
    if (fromInfo.size > limit) throw troubleError(Trouble::TooLarge);
    const std::unique_ptr<ReadFile> in = folder.openToRead(from, nullptr, IfCannotOpen::Fail);
    if (in->info().size > limit) throw troubleError(Trouble::TooLarge);
    const std::unique_ptr<TempFile> copy = folder.createTemp(NewFileAccess::OnlyMe);
    copy->shareLike(fromInfo);
    // One more byte than the limit tells a file that grew meanwhile.
    const std::string bytes = in->read(limit + 1);
    if (bytes.size() > limit) throw troubleError(Trouble::TooLarge);
    copy->write(bytes);
    copy->commit(to, IfNotRenamable::Fail);
}

}  // namespace

bool mayBeOurs(const FileInfo& file, const FileInfo& log) {
    constexpr uint32_t kGroupMayWrite = 020;
    constexpr uint32_t kOthersMayWrite = 02;
    return file.owner == log.owner || file.owner == 0 ||
           (file.group == log.group && (log.permissions & kGroupMayWrite) != 0) ||
           (log.permissions & kOthersMayWrite) != 0;
}

OldLog readOldLog(LogFolder& folder, const std::string& name, const FileInfo& expected,
                  IfCannotOpen ifNot) {
    OldLog old;
    old.info = expected;
    const std::unique_ptr<ReadFile> file = folder.openToRead(name, &expected, ifNot);
    if (!file) return old;
    old.info = file->info();
    const size_t limit = logSizeLimit();
    if (old.info.size > limit) return old;
    old.bytes = file->read(limit + 1);
    old.readable = old.bytes.size() <= limit;
    old.complete = old.readable && isCompleteLog(old.bytes);
    return old;
}

void keepCopy(LogFolder& folder, const std::string& source, const OldLog& old, KeptCopy kind,
              DamagedCopy how, const FileInfo& log) {
    for (int number = 1; number <= kMaxKeptCopies; ++number) {
        const std::string copy = kind == KeptCopy::Damaged
                                     ? damagedCopyName(folder.logName(), number)
                                     : replacedCopyName(folder.logName(), number);
        const FileInfo there = folder.look(copy);
        if (there.exists()) {
            if (there.id == old.info.id) {
                if (how == DamagedCopy::OwnData) copyFile(folder, source, copy, old.info);
                return;
            }
            // Compared byte by byte only up to the size limit; a larger file
            // counts as another one, and so does another user's file.
            if (there.isRegular() && there.owner == log.owner && there.size == old.info.size &&
                there.size <= logSizeLimit() && sameContent(folder, source, copy)) {
                return;
            }
            continue;
        }
        if (how == DamagedCopy::LinkOrCopy) {
            const LinkOutcome linked = folder.link(source, copy);
            if (linked == LinkOutcome::NameTaken) continue;
            if (linked == LinkOutcome::Linked) {
                // Still the locked log, unless another program swapped it.
                if (folder.look(copy).id == old.info.id) {
                    folder.sync();
                    return;
                }
                folder.remove(copy);
                throw troubleError(Trouble::Busy);
            }
        }
        copyFile(folder, source, copy, old.info);
        return;
    }
    throw troubleError(Trouble::NoFreeName);
}

void settleBackup(LogFolder& folder, LogLock& lock, const std::optional<std::string>& known) {
    const std::string backup = inPlaceBackupName(folder.logName());
    const FileInfo there = folder.look(backup);
    // Readers take only a plain file; anything else there is no backup.
    if (!there.isRegular()) return;
    if (lock.logExists()) {
        if (!mayBeOurs(there, lock.log())) return;
        // Nothing is written over the log unless the backup can go afterwards.
        if (!folder.mayRemove(there)) throw troubleError(Trouble::NotAllowed);
        const OldLog old = readOldLog(folder, backup, there, IfCannotOpen::NothingIfDenied);
        if (!old.complete)
            keepCopy(folder, backup, old, KeptCopy::Damaged, DamagedCopy::LinkOrCopy, lock.log());
        if (old.readable) {
            // The log file itself, which the backup's bytes are about to replace.
            const OldLog log = readOldLog(folder, folder.logName(), lock.log());
            if (log.complete && log.bytes != old.bytes && (!known || *known != log.bytes)) {
                keepCopy(folder, folder.logName(), log, KeptCopy::Replaced, DamagedCopy::OwnData,
                         lock.log());
            }
            lock.overwrite(old.bytes);
        }
    } else if (!folder.mayRemove(there)) {
        return;
    }
    folder.remove(backup);
    folder.sync();
}

void keepInPlaceBackup(LogFolder& folder, const LogLock& lock, const OldLog& old) {
    const std::unique_ptr<TempFile> copy = folder.createTemp(NewFileAccess::OnlyMe);
    // Readable by whoever can read the log: readers take it instead.
    copy->shareLike(lock.log());
    copy->write(old.bytes);
    copy->commit(inPlaceBackupName(folder.logName()), IfNotRenamable::Fail);
}

void removeInPlaceBackup(LogFolder& folder) {
    if (folder.remove(inPlaceBackupName(folder.logName()))) folder.sync();
}

}  // namespace tankrel
