// SPDX-License-Identifier: MIT
#pragma once
// The names of every file a save may leave beside the log "name", in one
// place. Readers, saves, the sweep of leftovers and the tests all take the
// names from here.
//
//   name.damaged, name.damaged-2, ...   a log that did not read as a whole
//                                       log, kept before a save replaced it
//   .name.old                           the old log while a save writes in
//                                       place; readers take it instead
//   .name.<pid>-<n>.tmp                 a save's new file before it is put
//                                       in place (removed by later saves)
//   .name.lock                          held locked by the save running now,
//                                       removed when it ends (name shortened
//                                       where it would not fit)
//
// Promises: pure functions of their arguments; no file is touched.

#include <string>

namespace tankrel {

std::string damagedCopyName(const std::string& name, int number);  // name.damaged, name.damaged-2
std::string inPlaceBackupName(const std::string& name);            // .name.old
std::string saveLockName(const std::string& name);                 // .name.lock

// The name of a save's new file: the log's name shortened to a stem, the
// saving process's id and a counter.
std::string tempFileName(const std::string& name, long processId, unsigned counter);
// Whether `candidate` is such a name for the log `name`.
bool isTempOf(const std::string& candidate, const std::string& name);

}  // namespace tankrel
