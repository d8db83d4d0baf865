#pragma once

#include <QString>

#include <functional>

namespace qeromux {

// Renaming a job's output in its Destination cell: the typed text completed to a
// file name, checked, and a clash with an existing file settled with the user.

// The typed name completed: an empty text, or one that begins with a blank, stands
// for the source's name up to its extension (caption is the source's file name);
// the name then gets outExt as its extension (a different one, letter case
// included, is replaced).
QString completeOutputName(const QString &typed, const QString &caption, const QString &outExt);

// Why the name cannot be the job's output in folder, or empty when it can. A name
// must stay a file of that folder: no "/", not "." or "..", not empty, and the
// whole path within the record's 255 characters (a cut path would name another file).
QString outputNameRefusal(const QString &typed, const QString &completed, const QString &folder);

// Settles a clash with an existing file at folder/name: askRewrite is put for every
// name that exists; Yes discards that file and keeps the name, No moves on to the
// "(new)" name. A folder of that name is never discarded: the name is kept and the
// run renames the output when it converts. A name another job of the list writes
// to (heldByJob) is not asked about: it moves on to the "(new)" name.
QString settleNameClash(const QString &folder, QString name, const QString &outExt,
                        const std::function<bool()> &askRewrite, const std::function<bool(const QString &)> &discard,
                        const std::function<bool(const QString &)> &heldByJob);

// Puts a file out of the way so a new one can take its name: into the desktop's
// trash, so that nothing is lost before the new file exists; deleted only where no
// trash can take it. False when the file is still there.
bool discardFile(const QString &path);

} // namespace qeromux
