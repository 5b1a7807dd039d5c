// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/DateEdit.h"

#include "report/Clock.h"
#include "report/DayNumber.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Lets the operator type a date into a masked line edit or pick it from a calendar that drops
// down. The text of the line edit is the one place the value is kept: date() and dayNumber() read
// it anew at each call, while setDate() and pick() write it through setText(). Changes of that
// text lead to checkChanged(), which compares it with m_lastText before it emits changed(). The
// popup is built at its first use and kept for later ones.
const QString dateFormat = QStringLiteral("dd.MM.yyyy");
constexpr int buttonWidth = 17;
} // namespace

DateEdit::DateEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    m_edit->setInputMask(QStringLiteral("99.99.9999"));
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_edit->setMinimumSize(0, 0);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setFixedWidth(buttonWidth);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);

    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Taken once the mask is in place and before textChanged is connected, so the first change is
    // compared with the empty mask.
    m_lastText = text();

    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &DateEdit::checkChanged);
    connect(m_button, &QToolButton::clicked, this, &DateEdit::showCalendar);
}

bool DateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Alt+Down or F4 drops the calendar down from the keyboard.
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) || k->key() == Qt::Key_F4) {
            showCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString DateEdit::text() const
{
    // With an input mask QLineEdit::text() leaves the blanks out; displayText() keeps them, so the
    // digits stay in the places dateFormat expects.
    return m_edit->displayText();
}

void DateEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

QDate DateEdit::date() const
{
    return QDate::fromString(text(), dateFormat);
}

qint64 DateEdit::dayNumber() const
{
    return DayNumber::fromDate(date());
}

void DateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(dateFormat) : QString());
}

QSize DateEdit::sizeHint() const
{
    return QSize(86, 21);
}

QSize DateEdit::minimumSizeHint() const
{
    return QSize(buttonWidth + 20, 16);
}

void DateEdit::checkChanged()
{
    const QString now = text();
    if (now == m_lastText)
        return;
    // Stored before the signal, so a slot that sets the text again is compared with the new one.
    m_lastText = now;
    emit changed();
}

void DateEdit::showCalendar()
{
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setGridVisible(true);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pick);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pick);
    }
    const QDate current = date();
    m_calendar->setSelectedDate(current.isValid() ? current : Clock::today());

    // The height and width used below are right only after the popup has been fitted to the
    // calendar.
    m_popup->adjustSize();
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        // Goes above the field when there is too little room below it.
        if (pos.y() + m_popup->height() > avail.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // Keeps the popup within the screen's width: with 0 to 1919 available and a popup 250
        // wide, x is at most 1669. qMax() covers a popup wider than the screen, as qBound() needs
        // its upper limit not to be below the lower.
        pos.setX(qBound(avail.left(), pos.x(), qMax(avail.left(), avail.right() - m_popup->width())));
    }
    m_popup->move(pos);
    m_popup->show();
    m_calendar->setFocus();
}

// One choice may arrive through both clicked and activated; the second sets the same text, which
// checkChanged() passes over.
void DateEdit::pick(const QDate &date)
{
    m_popup->hide();
    setDate(date);
    m_edit->setFocus();
}
