// SPDX-License-Identifier: MIT
#pragma once
// The names of every file a save may leave beside the log "name", in one
// place. Readers, saves, the sweep of leftovers and the tests all take the
// names from here.
//
//   name.damaged, name.damaged-2, ...     a file at the log's place that did
//                                         not read as a whole log, kept before
//                                         a save replaced it
//   name.replaced, name.replaced-2, ...   a whole log that differed from what
//                                         the saving copy of the program last
//                                         read or wrote, kept before a save
//                                         replaced it
//   .name.old                             the old log while a save writes in
//                                         place; readers take it instead
//   .name.<pid>-<n>.tmp                   a save's new file before it is put
//                                         in place (removed by later saves)
//   .name.lock                            held locked by the save running now,
//                                         removed when it ends
//
// Every name fits in kMaxNameBytes: where "name" is too long for that, its
// part in the sibling's name is cut (at a whole UTF-8 character) and followed
// by "~" and eight hexadecimal digits made from the whole name, so that two
// long names that begin alike still get names of their own.
//
// Promises: pure functions of their arguments; no file is touched; nothing
// throws but std::bad_alloc.

#include <cstddef>
#include <string>

namespace tankrel {

// The longest file name most file systems take, in bytes.
inline constexpr size_t kMaxNameBytes = 255;
// The most copies of one kind kept beside one log.
inline constexpr int kMaxKeptCopies = 1000;

std::string damagedCopyName(const std::string& name, int number);   // name.damaged, -2, ...
std::string replacedCopyName(const std::string& name, int number);  // name.replaced, -2, ...
std::string inPlaceBackupName(const std::string& name);             // .name.old
std::string saveLockName(const std::string& name);                  // .name.lock

// How much of the log's name a save's new file carries: the long stem
// first, the short one where the folder refuses the longer name.
enum class TempStem { Long, Short };

// The name of a save's new file: the log's name shortened to a stem, the
// saving process's id and a counter.
std::string tempFileName(const std::string& name, long processId, unsigned counter,
                         TempStem stem = TempStem::Long);
// Whether `candidate` is such a name (with either stem) for the log `name`.
bool isTempOf(const std::string& candidate, const std::string& name);

}  // namespace tankrel
