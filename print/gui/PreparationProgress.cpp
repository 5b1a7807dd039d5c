// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/gui/PreparationProgress.h"

PreparationProgress::PreparationProgress(QWidget *parent, Clock clock)
    : m_dialog(QStringLiteral("Подготовка отчёта..."), QStringLiteral("Отмена"), 0, 0, parent)
    , m_clock(std::move(clock))
{
    m_dialog.setWindowTitle(QStringLiteral("Отчёт"));
    m_dialog.setWindowModality(Qt::ApplicationModal);
    m_dialog.setMinimumDuration(300);
    if (!m_clock) {
        m_timer.start();
        m_clock = [this] { return m_timer.elapsed(); };
    }
}

bool PreparationProgress::update(int done, int total)
{
    const qint64 now = m_clock();
    if (!m_updated || now - m_lastUpdate >= IntervalMs) {
        m_updated = true;
        m_lastUpdate = now;
        if (m_dialog.maximum() != total)
            m_dialog.setMaximum(total);
        m_dialog.setValue(done);
    }
    // A click on the cancel button is handled while a new value is shown; the flag is read
    // at every call, so the walk stops at the next band.
    return !m_dialog.wasCanceled();
}
