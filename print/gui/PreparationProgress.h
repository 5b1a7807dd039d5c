// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>

#include <functional>

// The progress window while a document is prepared, with its cancel button. The engine
// reports after every band, but the window takes a new value a few times a second at most:
// a modal progress window handles the pending events on every new value, which for a long
// document would cost many times the document itself.
class PreparationProgress
{
public:
    // Milliseconds from any fixed start; by default a steady clock from construction.
    using Clock = std::function<qint64()>;
    static constexpr qint64 IntervalMs = 250;

    explicit PreparationProgress(QWidget *parent, Clock clock = Clock());

    // The engine's progress call: false once the operator has cancelled.
    bool update(int done, int total);
    // Hides the window when the preparation is over.
    void finish() { m_dialog.reset(); }

    QProgressDialog *dialog() { return &m_dialog; }

private:
    QProgressDialog m_dialog;
    Clock m_clock;
    QElapsedTimer m_timer;
    qint64 m_lastUpdate = 0;
    bool m_updated = false;
};
