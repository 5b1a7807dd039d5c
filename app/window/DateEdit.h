// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

// A date field "DD.MM.YYYY" with a drop-down calendar. The text may be incomplete
// or no valid date at all; the date is then null and the day number 0 (30.12.1899).
class DateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    // The text as the operator sees it, blanks included: "  .  .    " when empty.
    QString text() const;
    void setText(const QString &text);

    QDate date() const;
    qint64 dayNumber() const;
    // A null or invalid date empties the field.
    void setDate(const QDate &date);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Once per change of the text, however it was made; never for the same text.
    void changed();

private:
    void showCalendar();
    void pick(const QDate &date);
    void checkChanged();

    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QString m_lastText;
};
