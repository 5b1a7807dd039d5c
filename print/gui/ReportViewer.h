// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class ErrorDisplay;
class QWidget;
class Report;
struct ConnectionSettings;

// "Show report": prepares the document behind a progress window with a cancel button,
// shows the error through `errors` when preparation fails, then opens the modal preview
// when the document has at least one page.
namespace ReportViewer {

enum class Outcome { Shown, Empty, Cancelled, Failed };

Outcome showReport(const Report &report, QWidget *parent, ErrorDisplay &errors);
// The same; the preview's "Сохранить в PDF" never writes over the database or the
// settings file that `settings` name.
// "Сохранить в PDF" suggests `suggestedName` (without ".pdf"), when given.
Outcome showReport(const Report &report, QWidget *parent, ErrorDisplay &errors, const ConnectionSettings &settings,
                   const QString &suggestedName = QString());

} // namespace ReportViewer
