// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

// What the program remembers between runs, in its own file of state:
// $XDG_STATE_HOME/ats-report/state (~/.local/state/ats-report/state when the variable is
// not set or not absolute; %LOCALAPPDATA%\ats-report\state on Windows). Never the settings file, which the program only reads. The
// file holds lines "key=value"; a value's '%', line breaks and other control characters
// are written as %XX. A file that is missing, unreadable, not a regular file of this user
// (a symbolic link, a FIFO) or too large is taken as empty, without a word: losing what
// was remembered costs the operator nothing but a click. It is written whole through
// OutputFile, so a failed write leaves the old one.
namespace StateFile {

QString path();

// The value of `key`, empty when there is none.
QString value(const QString &key);
// Sets `key` to `value`, keeping the file's other keys. False when the file could not be
// written, or its name holds something other than a regular file of this user, which is
// left as it is.
bool setValue(const QString &key, const QString &value);

} // namespace StateFile

// Where the save dialogs (a table, a PDF) open and what name they suggest.
namespace SaveLocation {

// The folder the last save went to, while it still exists; else the user's documents
// folder; else the home folder.
QString startFolder();
// After a file was chosen in a save dialog: its folder is where the next one opens, in
// this run and the next.
void remember(const QString &file);

// `name` as a file name can hold it: '/', '\', ':', '*', '?', '"', '<', '>', '|' and control
// characters become '_' (the file may go to a disk or share of another system), blanks and
// dots at either end are dropped; empty when nothing is left.
QString fileName(const QString &name);
// "`what` DD.MM.YYYY–DD.MM.YYYY", the period's first and last day.
QString periodName(const QString &what, const QDate &first, const QDate &last);

} // namespace SaveLocation
