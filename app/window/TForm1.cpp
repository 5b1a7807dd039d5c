// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/TForm1.h"

#include "app/window/DateEdit.h"
#include "app/window/DayHoursWindow.h"
#include "app/window/TableSaver.h"
#include "app/window/ForecastDialog.h"
#include "app/window/TrafficDialog.h"
#include "data/DatabaseThread.h"
#include "data/ErrorDisplay.h"
#include "data/TDMC.h"
#include "print/FontSubstitutes.h"
#include "print/PrintReports.h"
#include "print/gui/ReportViewer.h"
#include "report/Clock.h"
#include "report/DayCounter.h"
#include "report/ReportRun.h"
#include "report/DayNumber.h"
#include "data/ResultGridModel.h"
#include "report/TableExport.h"
#include "report/gui/ResultChart.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    l->adjustSize();
    return l;
}

template<typename W>
W *placed(W *w, const char *name, int x, int y, int width, int height)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(x, y, width, height);
    return w;
}

// An editable combo box whose typed text is not added to its items. Without `completes`,
// what is typed stays as typed: a number filter must not become a longer number from the list.
QComboBox *editableCombo(QWidget *parent, const char *name, int x, int y, int width, int height,
                         bool completes)
{
    auto *c = placed(new QComboBox(parent), name, x, y, width, height);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    if (!completes)
        c->setCompleter(nullptr);
    return c;
}

// Group boxes with the caption on the frame line, as the window was laid out for: the
// line runs through the middle of the caption, so that controls placed just below the
// caption stay clear of it. The toolkit's own style draws the line below the caption.
class CaptionOnFrameStyle : public QProxyStyle
{
public:
    static constexpr int captionIndent = 8;

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex *option, SubControl sc,
                         const QWidget *widget) const override
    {
        QRect r = QProxyStyle::subControlRect(cc, option, sc, widget);
        // Indented from the corner as far as the caption's room allows.
        if (cc == CC_GroupBox && sc == SC_GroupBoxLabel && !r.isEmpty())
            r.translate(std::clamp(option->rect.right() - r.right() - 3, 0, captionIndent), 0);
        return r;
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const auto *box = qobject_cast<const QGroupBox *>(widget);
        if (pe != PE_FrameGroupBox || !box || box->title().isEmpty()) {
            QProxyStyle::drawPrimitive(pe, option, painter, widget);
            return;
        }
        QStyleOptionGroupBox g;
        g.initFrom(box);
        g.text = box->title();
        g.textAlignment = box->alignment();
        g.subControls = SC_GroupBoxLabel | SC_GroupBoxFrame;
        const QRect label = subControlRect(CC_GroupBox, &g, SC_GroupBoxLabel, widget);
        const QRect frame = option->rect.adjusted(0, label.center().y(), -1, -1);
        painter->save();
        QRegion clip(option->rect);
        clip -= label.adjusted(-2, 0, 2, 0);
        painter->setClipRegion(clip);
        // An etched line: dark, with a light one beside it.
        painter->setPen(option->palette.color(QPalette::Mid));
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        painter->setPen(option->palette.color(QPalette::Light));
        painter->drawRect(frame.adjusted(1, 1, 0, 0));
        painter->restore();
    }
};

// A trunk or route number as its list shows it. A database may hand an integral number over
// as a floating-point value (Oracle's NUMBER does): it shows as the integer, not as "1e+05",
// which the report could not read back as a number.
QString listText(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9007199254740992.0)
            return QString::number(qint64(d));
    }
    return v.toString();
}

} // namespace

TForm1::TForm1(TDMC *dmc, ErrorDisplay *errors, QWidget *parent)
    : QWidget(parent)
    , m_dmc(dmc)
    , m_errors(errors)
    , m_session(dmc, dmc->OCIQuery2)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Приложение \"АТС\""));
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
}

TForm1::~TForm1() = default;

PrintReports *TForm1::reports() const
{
    if (!m_reports)
        m_reports = std::make_unique<PrintReports>(m_dmc->OCIQuery2);
    return m_reports.get();
}

void TForm1::buildControls()
{
    QFont f(resolvedFontFamily(QStringLiteral("MS Sans Serif")));
    f.setPixelSize(11);
    setFont(f);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FomatTime = new QGroupBox(QStringLiteral("Отчеты по звонкам"), this);
    FomatTime->setObjectName(QStringLiteral("FomatTime"));
    FomatTime->setMouseTracking(true);
    FomatTime->installEventFilter(this);
    // The group box over the chart panel; a taller window gives both more room, and the
    // operator may move the line between them.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(splitterHandle);
    layout->addWidget(m_splitter);
    m_splitter->addWidget(FomatTime);

    DBChart1 = new ResultChart(this);
    DBChart1->setQuery(m_dmc->OCIQuery2);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    // At the designed size the panel is as high as it was made; above it, it grows.
    DBChart1->setMinimumHeight(DBChart1->height());
    DBChart1->setMaximumHeight(QWIDGETSIZE_MAX);
    DBChart1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    FomatTime->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_splitter->addWidget(DBChart1);
    // The operator's line stays where it was put, as a share of the height above the design.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        const int extra = m_splitter->height() - designedSplitterHeight();
        if (extra > 0)
            m_chartShare = qBound(0.0, double(DBChart1->height() - DBChart1->minimumHeight()) / extra, 1.0);
    });

    QWidget *g = FomatTime;
    Label1 = label(g, "Label1", QStringLiteral("За период с"), 25, 27);
    DateEditAt = placed(new DateEdit(g), "DateEditAt", 94, 24, 86, 21);
    Label2 = label(g, "Label2", QStringLiteral("по"), 187, 27);
    DateEditTo = placed(new DateEdit(g), "DateEditTo", 206, 24, 89, 21);
    EndDay = placed(new QCheckBox(QStringLiteral("Конец дня"), g), "EndDay", 42, 45, 75, 17);
    EndDay->setLayoutDirection(Qt::RightToLeft);
    Label3 = label(g, "Label3", QStringLiteral("По транку"), 48, 69);
    cbTr_Num = editableCombo(g, "cbTr_Num", 104, 64, 97, 21, false);
    Label6 = label(g, "Label6", QStringLiteral("По роутингу"), 38, 89);
    cbRt_Num = editableCombo(g, "cbRt_Num", 104, 86, 97, 21, false);
    Label4 = label(g, "Label4", QStringLiteral("Номер звонящего"), 6, 113);
    cbNumber = placed(new QLineEdit(g), "cbNumber", 104, 108, 97, 21);
    Label5 = label(g, "Label5", QStringLiteral("Номер телефона"), 13, 135);
    cbNumberTo = placed(new QLineEdit(g), "cbNumberTo", 104, 132, 97, 22);
    ToCall = placed(new QCheckBox(QStringLiteral("По звонкам"), g), "ToCall", 19, 152, 97, 17);
    ToCall->setLayoutDirection(Qt::RightToLeft);

    lblInfoDays = label(g, "lblInfoDays", QStringLiteral("Среднее за"), 4, 172);
    {
        QFont bf = f;
        bf.setBold(true);
        bf.setPixelSize(12);
        lblInfoDays->setFont(bf);
        lblInfoDays->setStyleSheet(QStringLiteral("QLabel { color: palette(highlight); background: transparent;"
                                                  " font-family: \"%1\"; font-size: 12px; font-weight: bold; }")
                                       .arg(f.family()));
        lblInfoDays->adjustSize();
    }

    TypeRep = placed(new QGroupBox(QStringLiteral("Тип отчета"), g), "TypeRep", 207, 55, 90, 50);
    TypeRepItem0 = placed(new QRadioButton(QStringLiteral("Суточные"), TypeRep), "TypeRepItem0", 8, 15, 78, 15);
    TypeRepItem1 = placed(new QRadioButton(QStringLiteral("По дням"), TypeRep), "TypeRepItem1", 8, 31, 78, 15);
    m_typeRepGroup = new QButtonGroup(this);
    m_typeRepGroup->addButton(TypeRepItem0, 0);
    m_typeRepGroup->addButton(TypeRepItem1, 1);
    TypeRepItem0->setChecked(true);

    Button2 = placed(new QPushButton(QStringLiteral("Сформировать"), g), "Button2", 208, 108, 89, 25);
    Button2->setMouseTracking(true);
    Button2->installEventFilter(this);

    GroupBox1 = placed(new QGroupBox(QStringLiteral("Исключить дни недели"), g), "GroupBox1", 304, 16, 121, 145);
    const char *dayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    const QString dayCaptions[] = {QStringLiteral("Понедельник"), QStringLiteral("Вторник"), QStringLiteral("Среда"),
                                   QStringLiteral("Четверг"), QStringLiteral("Пятница"), QStringLiteral("Суббота"),
                                   QStringLiteral("Воскресенье")};
    const int dayTops[] = {13, 29, 45, 62, 81, 99, 119};
    QCheckBox **days[] = {&Monday, &Tuesday, &Wednesday, &Thursday, &Friday, &Saturday, &Sunday};
    for (int i = 0; i < 7; ++i) {
        *days[i] = placed(new QCheckBox(dayCaptions[i], GroupBox1), dayNames[i], 5, dayTops[i], 97, 17);
        // Each box recounts the days, also when code sets it.
        connect(*days[i], &QCheckBox::toggled, this, [this] { UpdateDayCount(); });
    }

    ID_Comp = editableCombo(g, "ID_Comp", 248, 168, 177, 21, true);

    DBGridEh1 = placed(new QTableView(g), "DBGridEh1", 431, 14, 370, 144);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Cells are selected for copying; the current row still follows the result's.
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh1->setTabKeyNavigation(false); // Tab leaves the grid; the arrows move in it
    DBGridEh1->verticalHeader()->setDefaultSectionSize(17);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->horizontalHeader()->setDefaultSectionSize(64);
    // A day of a day-by-day report opens its hours on a double click or Enter.
    DBGridEh1->installEventFilter(this);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { openDay(index.row()); });

    lblTotalIn = label(g, "lblTotalIn", QStringLiteral("Всего входящих:"), 435, 162);
    lblTotalOut = label(g, "lblTotalOut", QStringLiteral("Всего исходящих:"), 626, 163);

    // A child of the window, stacked above the group box, right below "Сформировать".
    Button6 = placed(new QPushButton(QStringLiteral("Печать"), this), "Button6", 208, 132, 89, 25);
    Button6->setMouseTracking(true);
    Button6->installEventFilter(this);
    Button6->raise();

    // Captions on the frame line; the form owns the style.
    auto *boxStyle = new CaptionOnFrameStyle;
    boxStyle->setParent(this);
    for (QGroupBox *box : {FomatTime, TypeRep, GroupBox1})
        box->setStyle(boxStyle);
    // The window cannot shrink below the laid-out controls: the right edge of the grid and
    // the averages line's two lines.
    FomatTime->setMinimumSize(DBGridEh1->geometry().right() + 4, 212);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->hide();
    Button1 = new QPushButton(QStringLiteral("Exec SQL"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->hide();

    // Beside the status bar's texts, at its right end: no control of the window moves for it.
    m_stopButton = new QToolButton(this);
    m_stopButton->setObjectName(QStringLiteral("StopButton"));
    m_stopButton->setText(QStringLiteral("Остановить"));
    m_stopButton->setToolTip(QStringLiteral("Остановить выполняемый запрос (Esc)"));
    m_stopButton->setAutoRaise(true);
    m_stopButton->setFocusPolicy(Qt::NoFocus); // the keyboard has Esc
    m_stopButton->setEnabled(false);
    DBChart1->statusBar()->addPermanentWidget(m_stopButton);
    connect(m_stopButton, &QToolButton::clicked, this, [this] { stopStatement(); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { stopStatement(); });
    // Enter in the boxes, keys for the buttons and the report kinds, with both keyboard
    // layouts' letters (the key of "С" is the key of "C").
    for (QWidget *box : std::initializer_list<QWidget *>{DateEditAt->findChild<QLineEdit *>(), DateEditTo->findChild<QLineEdit *>(),
                                                         cbTr_Num->lineEdit(), cbRt_Num->lineEdit(), cbNumber, cbNumberTo,
                                                         ID_Comp->lineEdit()}) {
        if (box) {
            box->installEventFilter(this);
            m_enterBoxes << box;
        }
    }
    const struct
    {
        QAbstractButton *button;
        const char *keys[2];
        const char *shown;
    } accelerators[] = {{Button2, {"Alt+С", "Alt+C"}, "Alt+С"},
                        {Button6, {"Alt+П", "Alt+G"}, "Alt+П"},
                        {TypeRepItem0, {"Alt+У", "Alt+E"}, "Alt+У"},
                        {TypeRepItem1, {"Alt+Д", "Alt+L"}, "Alt+Д"}};
    for (const auto &a : accelerators) {
        for (const char *key : a.keys) {
            auto *shortcut = new QShortcut(QKeySequence(QString::fromUtf8(key)), this);
            shortcut->setContext(Qt::WindowShortcut);
            QAbstractButton *button = a.button;
            connect(shortcut, &QShortcut::activated, this, [button] {
                if (button->isEnabled())
                    button->animateClick();
            });
        }
        a.button->setToolTip(QStringLiteral("%1 (%2)").arg(a.button->text(), QString::fromUtf8(a.shown)));
    }
    // Screen readers name each box by its label, not by the group box around it.
    const struct
    {
        QWidget *box;
        QLabel *label;
        const char *name;
    } named[] = {{DateEditAt, Label1, "За период с"},
                 {DateEditTo, Label2, "За период по"},
                 {cbTr_Num, Label3, "По транку"},
                 {cbRt_Num, Label6, "По роутингу"},
                 {cbNumber, Label4, "Номер звонящего"},
                 {cbNumberTo, Label5, "Номер телефона"},
                 {ID_Comp, nullptr, "Компания"}};
    for (const auto &n : named) {
        const QString name = QString::fromUtf8(n.name);
        n.box->setAccessibleName(name);
        if (n.label)
            n.label->setBuddy(n.box);
        if (auto *combo = qobject_cast<QComboBox *>(n.box); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
        if (auto *date = qobject_cast<DateEdit *>(n.box); date && date->findChild<QLineEdit *>())
            date->findChild<QLineEdit *>()->setAccessibleName(name);
    }
    m_busyTimer = new QTimer(this);
    m_busyTimer->setInterval(250);
    connect(m_busyTimer, &QTimer::timeout, this, [this] { showBusy(); });

    // Keyboard order inside the group box, then "Печать", then the chart.
    m_keyboardOrder = {Button2, cbNumber, cbNumberTo, DateEditAt, DateEditTo, TypeRepItem0, TypeRepItem1, cbRt_Num,
                       Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday, EndDay, DBGridEh1, ToCall,
                       cbTr_Num, ID_Comp, Button6, DBChart1};
    for (int i = 0; i + 1 < m_keyboardOrder.size(); ++i)
        setTabOrder(tabStop(m_keyboardOrder.at(i)), tabStop(m_keyboardOrder.at(i + 1)));

    connect(DateEditAt, &DateEdit::changed, this, [this] { DateEditAtChange(); });
    connect(DateEditTo, &DateEdit::changed, this, [this] { DateEditToChange(); });
    connect(ToCall, &QCheckBox::toggled, this, [this] { showDayCaption(); });
    connect(m_typeRepGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            TypeRepClick();
    });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // "Анализ нагрузки…" and "Прогноз нагрузки…" in the context menus of the grid and of the
    // chart, and their shortcuts.
    m_trafficAction = new QAction(QStringLiteral("Анализ нагрузки…"), this);
    m_trafficAction->setObjectName(QStringLiteral("trafficAction"));
    m_trafficAction->setShortcut(trafficShortcut());
    m_trafficAction->setShortcutContext(Qt::WindowShortcut);
    m_trafficAction->setShortcutVisibleInContextMenu(true);
    addAction(m_trafficAction);
    connect(m_trafficAction, &QAction::triggered, this, [this] { trafficAnalysis(); });
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("contextMenu"));
    m_contextMenu->addAction(m_trafficAction);
    m_forecastAction = new QAction(QStringLiteral("Прогноз нагрузки…"), this);
    m_forecastAction->setObjectName(QStringLiteral("forecastAction"));
    m_forecastAction->setShortcut(forecastShortcut());
    m_forecastAction->setShortcutContext(Qt::WindowShortcut);
    m_forecastAction->setShortcutVisibleInContextMenu(true);
    addAction(m_forecastAction);
    connect(m_forecastAction, &QAction::triggered, this, [this] { trafficForecast(); });
    m_contextMenu->addAction(m_forecastAction);
    // Copying and saving the table; Ctrl+C only while the grid has the focus.
    m_copyAction = new QAction(QStringLiteral("Копировать"), this);
    m_copyAction->setObjectName(QStringLiteral("copyAction"));
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyAction->setShortcutContext(Qt::WidgetShortcut);
    m_copyAction->setShortcutVisibleInContextMenu(true);
    DBGridEh1->addAction(m_copyAction);
    connect(m_copyAction, &QAction::triggered, this, [this] { copyCells(); });
    m_saveAction = new QAction(QStringLiteral("Сохранить таблицу…"), this);
    m_saveAction->setObjectName(QStringLiteral("saveAction"));
    m_saveAction->setShortcut(saveShortcut());
    m_saveAction->setShortcutContext(Qt::WindowShortcut);
    m_saveAction->setShortcutVisibleInContextMenu(true);
    addAction(m_saveAction);
    connect(m_saveAction, &QAction::triggered, this, [this] { saveTable(); });
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_copyAction);
    m_contextMenu->addAction(m_saveAction);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(DBGridEh1->viewport(), pos); });
    DBChart1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBChart1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(DBChart1, pos); });
    // The grid's current row is the result's current row.
    connect(m_dmc->OCIQuery2, &ResultQuery::currentRowChanged, this, [this](int row) {
        DBGridEh1->setCurrentIndex(m_dmc->dtsrcOCIQuery2->index(row, 0));
    });
}

void TForm1::FormCreate()
{
    // "Сформировать" comes first in keyboard order and has the focus when the window opens.
    Button2->setFocus();
    // 1-2. The company lookup and the grid over the data module's sources.
    ID_Comp->setModel(m_dmc->DSHoldings);
    const int nameCol = m_dmc->QHoldings->columnIndex(QStringLiteral("NAME"));
    ID_Comp->setModelColumn(nameCol < 0 ? 0 : nameCol);
    DBGridEh1->setModel(m_dmc->dtsrcOCIQuery2);
    // 3-4. Both dates on today; each change recounts the days.
    DateEditAt->setDate(Clock::today());
    DateEditTo->setDate(Clock::today());
    // 5.
    Button6->setEnabled(false);
    // 7. The frame is subtracted when the window is first shown.
    resize(820, 520);
    if (m_dmc->isLoaded())
        fillFromQueries();
}

bool TForm1::loadData(QString *fatal)
{
    m_busy = true;
    beginBusy(QStringLiteral("Загрузка данных..."));
    DbError::Stop stopped = DbError::Stop::None;
    const bool loaded = m_dmc->openAtLoad(fatal, &stopped);
    if (loaded)
        fillFromQueries();
    endBusy();
    m_busy = false;
    if (!loaded)
        return false;
    if (stopped == DbError::Stop::TimeLimit)
        m_errors->showMessage(QStringLiteral("Загрузка данных выполнялась слишком долго, дольше предела в %1 с "
                                             "(timeout), и остановлена.").arg(DatabaseThread::timeLimit()));
    setStatus(0, stopped == DbError::Stop::None ? QString() : QStringLiteral("Загрузка остановлена."));
    return true;
}

void TForm1::fillFromQueries()
{
    // 6. The company on holding 1; no such holding leaves the edit empty.
    const int nameCol = m_dmc->QHoldings->columnIndex(QStringLiteral("NAME"));
    ID_Comp->setModelColumn(nameCol < 0 ? 0 : nameCol);
    ID_Comp->setCurrentIndex(m_dmc->holdingRow(1));
    if (ID_Comp->currentIndex() < 0)
        ID_Comp->setEditText(QString());
    // 8-11. The trunk list, one empty entry, the route list.
    ResultQuery *q = m_dmc->QTRN;
    if (!q->isOpen()) {
        m_errors->showMessage(QStringLiteral("Невозможно выполнить операцию над закрытым набором данных (QTRN)"));
        return;
    }
    for (int r = 0; r < q->rowCount(); ++r)
        cbTr_Num->addItem(listText(q->value(r, 0)));
    q->close();
    q->setSql(TDMC::routeStatement());
    DbError e;
    if (!q->open(&e)) {
        if (e.stop == DbError::Stop::None)
            m_errors->showDbError(e);
        else if (e.stop == DbError::Stop::TimeLimit)
            m_errors->showMessage(e.message);
        return;
    }
    cbTr_Num->addItem(QString());
    for (int r = 0; r < q->rowCount(); ++r)
        cbRt_Num->addItem(listText(q->value(r, 0)));
    cbTr_Num->setCurrentIndex(-1);
    cbTr_Num->setEditText(QString());
    cbRt_Num->setCurrentIndex(-1);
    cbRt_Num->setEditText(QString());
}

std::array<bool, 7> TForm1::excludedDays() const
{
    return {Monday->isChecked(), Tuesday->isChecked(), Wednesday->isChecked(), Thursday->isChecked(),
            Friday->isChecked(), Saturday->isChecked(), Sunday->isChecked()};
}

void TForm1::UpdateDayCount()
{
    const auto r = DayCounter::compute(DateEditAt->dayNumber(), DateEditTo->dayNumber(), excludedDays());
    DayCount = r.text;
    m_dayCaption = r.caption;
    showDayCaption();
}

void TForm1::showDayCaption()
{
    lblInfoDays->setText(DayCounter::shownCaption(m_dayCaption, ToCall->isChecked()));
    fitInfoDays();
}

void TForm1::fitInfoDays()
{
    // Sized to its text on one line while that ends before the company box; a longer
    // line (many excluded weekdays) wraps below it instead of running under the box.
    const int room = ID_Comp->x() - lblInfoDays->x() - 4;
    lblInfoDays->setWordWrap(false);
    lblInfoDays->adjustSize();
    if (lblInfoDays->width() > room) {
        lblInfoDays->setWordWrap(true);
        lblInfoDays->resize(room, lblInfoDays->heightForWidth(room));
    }
}

void TForm1::DateEditAtChange()
{
    UpdateDayCount();
}

void TForm1::DateEditToChange()
{
    UpdateDayCount();
    // The end-of-day rule: a period that ended before today runs to the end of its last day.
    const QDate last = DateEditTo->date();
    if (!last.isValid() || ReportRun::endOfDay(DayNumber::fromDate(last), false)) {
        EndDay->setChecked(true);
        EndDay->setEnabled(false);
    } else {
        EndDay->setChecked(false);
        EndDay->setEnabled(true);
    }
}

int TForm1::typeRepIndex() const
{
    return m_typeRepGroup->checkedId();
}

void TForm1::setTypeRepIndex(int index)
{
    if (QAbstractButton *b = m_typeRepGroup->button(index))
        b->setChecked(true);
}

void TForm1::TypeRepClick()
{
    lblInfoDays->setVisible(typeRepIndex() != 1);
    Button6->setEnabled(false);
}

void TForm1::setStatus(int panel, const QString &text)
{
    DBChart1->setPanelText(panel, text);
}

void TForm1::Button2MouseMove()
{
    setStatus(0, QStringLiteral("Выполнить запрос..."));
}

void TForm1::Button6MouseMove()
{
    setStatus(0, QStringLiteral("Печать..."));
}

void TForm1::FomatTimeMouseMove()
{
    setStatus(0, QString());
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == FomatTime)
        followGroupSize();
    if (event->type() == QEvent::KeyPress && watched == DBGridEh1) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && DBGridEh1->currentIndex().isValid()
            && openDay(DBGridEh1->currentIndex().row()))
            return true;
    }
    if (event->type() == QEvent::KeyPress && m_enterBoxes.contains(watched)) {
        // Enter in a filter or date box makes the report, as "Сформировать" does; not while
        // the box's list is open, where Enter picks.
        const auto *ke = static_cast<QKeyEvent *>(event);
        auto *combo = qobject_cast<QComboBox *>(static_cast<QWidget *>(watched)->parentWidget());
        const bool listOpen = combo && combo->view() && combo->view()->isVisible();
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && !listOpen
            && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            Button2->click();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == Button2 || watched == Button6)) {
        // Enter presses the focused button as Space does.
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = static_cast<QPushButton *>(watched);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    if (event->type() == QEvent::MouseMove) {
        if (watched == Button2) {
            Button2MouseMove();
        } else if (watched == Button6) {
            Button6MouseMove();
        } else if (watched == FomatTime) {
            // Only the free area of the group box: a move over a child reaches the box too.
            const auto *me = static_cast<QMouseEvent *>(event);
            if (!FomatTime->childAt(me->position().toPoint()))
                FomatTimeMouseMove();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *TForm1::tabStop(QWidget *control)
{
    return control->focusProxy() ? control->focusProxy() : control;
}

bool TForm1::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab follow the window's keyboard order around, whatever the
    // toolkit's focus chain holds besides; of the report kinds only the chosen one.
    QWidget *focused = QApplication::focusWidget();
    const int n = int(m_keyboardOrder.size());
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i) {
        QWidget *c = m_keyboardOrder.at(i);
        if (focused == c || (focused && c->isAncestorOf(focused)))
            at = i;
    }
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    for (int step = 1; step < n; ++step) {
        QWidget *c = m_keyboardOrder.at(((at + (next ? step : -step)) % n + n) % n);
        QWidget *stop = tabStop(c);
        if (!stop->isEnabled() || !stop->isVisible() || !(stop->focusPolicy() & Qt::TabFocus))
            continue;
        if (auto *radio = qobject_cast<QRadioButton *>(c); radio && !radio->isChecked())
            continue;
        stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A statement that runs is stopped: the program ends, not the statement first.
    DatabaseThread::stop();
    // The windows of the days go with the main window.
    for (DayHoursWindow *w : findChildren<DayHoursWindow *>(Qt::FindDirectChildrenOnly))
        w->close();
    QWidget::closeEvent(event);
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The outer width, frame included, is 820 pixels; the frame is known once shown.
    if (!m_widthFixed) {
        m_widthFixed = true;
        m_frameWidth = qMax(0, frameGeometry().width() - geometry().width());
        if (m_frameWidth > 0)
            resize(820 - m_frameWidth, height());
        followGroupSize();
    }
}

int TForm1::designedSplitterHeight() const
{
    return 520;
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // What the window has above its designed height is shared between the group box and
    // the chart panel.
    const int extra = qMax(0, m_splitter->height() - designedSplitterHeight());
    const int chart = DBChart1->minimumHeight() + int(std::lround(extra * m_chartShare));
    m_splitter->setSizes({qMax(1, m_splitter->height() - splitterHandle - chart), chart});
}

void TForm1::followGroupSize()
{
    // The controls keep their places from the group box's top-left corner; what the box has
    // beyond its designed size goes to the grid, to the right and down, and the totals stay
    // under the grid.
    const QSize designed(820 - m_frameWidth, 520 - DBChart1->minimumHeight() - splitterHandle);
    const int dx = qMax(0, FomatTime->width() - designed.width());
    const int dy = qMax(0, FomatTime->height() - designed.height());
    DBGridEh1->setGeometry(431, 14, 370 + dx, 144 + dy);
    lblTotalIn->move(435, 162 + dy);
    lblTotalOut->move(626, 163 + dy);
}

ReportChoices TForm1::choices() const
{
    return ReportSession::completed(controlChoices());
}

ReportChoices TForm1::controlChoices() const
{
    ReportChoices c;
    c.kind = typeRepIndex() == 1 ? ReportChoices::DayByDay : ReportChoices::HourOfDay;
    c.callCount = ToCall->isChecked();
    c.endOfDay = EndDay->isChecked();
    c.firstDay = DateEditAt->dayNumber();
    c.lastDay = DateEditTo->dayNumber();
    c.excluded = excludedDays();
    c.trunk = cbTr_Num->currentText();
    c.route = cbRt_Num->currentText();
    c.calling = cbNumber->text();
    c.called = cbNumberTo->text();
    c.companyKey = m_session.companyKey(ID_Comp->currentText());
    return c;
}

QString TForm1::periodError() const
{
    const auto bad = [](const QString &box, const DateEdit *edit) {
        const QString text = edit->text();
        if (text.trimmed() == QLatin1String(".  ."))
            return QStringLiteral("Не задана дата в поле «%1».").arg(box);
        return QStringLiteral("Неверная дата в поле «%1»: «%2». Введите дату в виде ДД.ММ.ГГГГ.")
            .arg(box, text.trimmed());
    };
    if (!DateEditAt->date().isValid())
        return bad(Label1->text(), DateEditAt);
    if (!DateEditTo->date().isValid())
        return bad(Label2->text(), DateEditTo);
    if (DateEditTo->date() < DateEditAt->date())
        return QStringLiteral("Последний день периода (%1) раньше первого (%2).")
            .arg(DateEditTo->text(), DateEditAt->text());
    return QString();
}

QString TForm1::companyError() const
{
    const QString text = ID_Comp->currentText().trimmed();
    if (text.isEmpty())
        return QStringLiteral("Не выбрана компания. Выберите компанию из списка.");
    return QStringLiteral("Компания «%1» не найдена. Выберите компанию из списка.").arg(text);
}

void TForm1::Button2Click()
{
    // Not while a statement runs or a document is being prepared for printing.
    if (m_busy)
        return;
    // A period that is no period, or a company that is none, runs nothing.
    QString wrong = periodError();
    const bool noCompany = wrong.isEmpty() && m_session.companyKey(ID_Comp->currentText()).isNull();
    if (noCompany)
        wrong = companyError();
    if (!wrong.isEmpty()) {
        m_errors->showInputError(wrong);
        // The operator picks a company next: the box is where the message sends them.
        if (noCompany)
            ID_Comp->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_busy = true;
    beginBusy(QStringLiteral("Выполнение запроса..."));
    QString notice; // a database file opened again, as another had replaced it
    if (!m_dmc->refreshConnection(&wrong, &notice)) {
        endBusy();
        m_busy = false;
        // Without a connection the report fails as a failed statement does: the grid shows
        // no rows, not those of a file that is gone.
        m_dmc->OCIQuery2->close();
        showNoReport(QStringLiteral("Отчёт не сформирован."));
        m_errors->showMessage(wrong.isEmpty() ? QStringLiteral("Нет подключения к базе данных.") : wrong);
        return;
    }
    runReport(notice);
    endBusy();
    m_busy = false;
}

void TForm1::runReport(const QString &notice)
{
    // While it runs the grid and the chart show no rows: none of the last report's, and none
    // of this one's before it is complete.
    m_dmc->OCIQuery2->close();

    m_session.begin(controlChoices()); // the day count, the time of day, the end-of-day rule
    if (m_session.choices().kind == ReportChoices::DayByDay)
        DBChart1->switchToDays();
    else
        DBChart1->switchToHours();
    const Statement &st = m_session.statement();
    // Shown, never read back. The whole statement at once: line by line, the hidden editor
    // lays its document out again for every line.
    Memo->setPlainText(st.text());
    if (!st.bindError.isEmpty()) {
        // The statement cannot run; the window stays as a failed statement leaves it, and
        // the result query holds it, so that printing it fails the same way.
        const ReportRun::Outcome refused = m_session.execute();
        showNoReport(QStringLiteral("Отчёт не сформирован."));
        m_errors->showInputError(refused.error.message);
        return;
    }
    if (!Button1Click(notice))
        return;
    Button6->setEnabled(true);
}

void TForm1::showNoReport(const QString &status)
{
    setStatus(0, status);
    setStatus(1, QString());
    lblTotalIn->setText(QStringLiteral("Всего входящих:"));
    lblTotalIn->adjustSize();
    lblTotalOut->setText(QStringLiteral("Всего исходящих:"));
    lblTotalOut->adjustSize();
    Button6->setEnabled(false);
}

void TForm1::beginBusy(const QString &text)
{
    m_busyText = text;
    m_busyClock.start();
    m_idleCount = DBChart1->panelText(1);
    setStatus(0, text);
    m_stopButton->setEnabled(true);
    m_busyTimer->start();
}

void TForm1::showBusy()
{
    // The text as it began for the first second, then with the time it has run, and the rows
    // read once there are any.
    const qint64 seconds = m_busyClock.elapsed() / 1000;
    if (seconds > 0)
        setStatus(0, QStringLiteral("%1 %2:%3").arg(m_busyText).arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0')));
    const qint64 rows = DatabaseThread::rowsRead();
    if (rows > 0)
        setStatus(1, QStringLiteral("Прочитано строк: %1").arg(rows));
}

void TForm1::endBusy()
{
    m_busyTimer->stop();
    m_stopButton->setEnabled(false);
}

void TForm1::stopStatement()
{
    DatabaseThread::stop(); // nothing when no statement runs
}

bool TForm1::Button1Click(const QString &notice)
{
    ResultQuery *q = m_session.result();
    const ReportRun::Outcome out = m_session.execute();
    if (!out.ran) {
        // The grid shows no rows behind the error dialog, and no totals.
        switch (out.error.stop) {
        case DbError::Stop::Stopped:
            showNoReport(QStringLiteral("Отчёт остановлен."));
            break;
        case DbError::Stop::TimeLimit:
            showNoReport(QStringLiteral("Отчёт остановлен."));
            m_errors->showMessage(QStringLiteral("Отчёт выполнялся слишком долго, дольше предела в %1 с (timeout), "
                                                 "и остановлен.").arg(DatabaseThread::timeLimit()));
            break;
        case DbError::Stop::None:
            // A failed report leaves no figures, and nothing to print.
            showNoReport(notice.isEmpty() ? QStringLiteral("Отчёт не сформирован.") : notice);
            m_errors->showDbError(out.error);
            break;
        }
        return false;
    }
    setStatus(1, out.rowCount);
    // No rows: the captions alone, not the figures of the report before.
    lblTotalIn->setText(out.totals ? out.totals->totalIn : QStringLiteral("Всего входящих:"));
    lblTotalIn->adjustSize();
    lblTotalOut->setText(out.totals ? out.totals->totalOut : QStringLiteral("Всего исходящих:"));
    lblTotalOut->adjustSize();
    // The walk over the rows ends on the last one; the grid shows the first ones.
    if (out.totals)
        q->setCurrentRow(q->rowCount() - 1);
    DBGridEh1->scrollToTop();
    setStatus(0, notice);
    return true;
}

void TForm1::Button6Click()
{
    if (m_busy)
        return;
    m_busy = true;
    printReport();
    m_busy = false;
}

void TForm1::printReport()
{
    // "Печать" is enabled by a finished report and disabled by any change of the kind.
    const std::optional<FinishedReport> &finished = m_session.finished();
    Report &report = finished ? reports()->titled(*finished) : reports()->choose(typeRepIndex());
    if (!finished)
        PrintReports::setVariables(report, PageTitle{});
    if (!reports()->loadError.isEmpty()) {
        m_errors->showMessage(reports()->loadError);
        return;
    }
    // A result that cannot be opened is a database error, shown as such; no preview.
    ResultQuery *q = m_dmc->OCIQuery2;
    if (!q->isOpen()) {
        DbError e;
        beginBusy(QStringLiteral("Печать..."));
        const bool opened = q->open(&e);
        endBusy();
        if (!opened) {
            if (e.stop == DbError::Stop::Stopped)
                setStatus(0, QStringLiteral("Печать остановлена."));
            else
                m_errors->showDbError(e);
            return;
        }
    }
    // The boxes may have been changed since: the print is of the last report made, and the
    // page says whose.
    if (finished) {
        const ReportChoices now = controlChoices();
        const ReportChoices &made = finished->choices;
        if (now.kind != made.kind || now.callCount != made.callCount || now.firstDay != made.firstDay
            || now.lastDay != made.lastDay || now.excluded != made.excluded || now.trunk != made.trunk
            || now.route != made.route || now.calling != made.calling || now.called != made.called
            || now.companyKey != made.companyKey)
            setStatus(0, QStringLiteral("Печать последнего отчёта"));
    }
    ReportViewer::showReport(report, this, *m_errors, m_dmc->settings(),
                             finished ? TableSaver::reportName(finished->choices) : QString());
}

QKeySequence TForm1::trafficShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_L);
}

QKeySequence TForm1::forecastShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_K);
}

QKeySequence TForm1::saveShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_S);
}

void TForm1::copyCells()
{
    const ResultQuery *q = m_dmc->OCIQuery2;
    if (!q->isOpen() || q->columnCount() == 0)
        return;
    const TableExport::Table whole = TableExport::fromResult(*q);
    const QModelIndexList selected = DBGridEh1->selectionModel()->selectedIndexes();
    QList<QPair<int, int>> cells;
    for (const QModelIndex &i : selected)
        cells << qMakePair(i.row(), i.column());
    QGuiApplication::clipboard()->setText(
        TableExport::tsv(cells.size() <= 1 ? whole : TableExport::selection(whole, cells)));
}

void TForm1::saveTable()
{
    if (m_busy)
        return;
    const ResultQuery *q = m_dmc->OCIQuery2;
    if (!q->isOpen() || q->columnCount() == 0) {
        m_errors->showInformation(QStringLiteral("Нет таблицы для сохранения: сначала сформируйте отчёт."));
        return;
    }
    m_busy = true;
    const TableExport::Book book = m_session.book();
    TableSaver::save(this, book, book.tables, m_dmc->settings(), m_errors,
                     m_session.finished() ? TableSaver::reportName(m_session.finished()->choices) : QString());
    m_busy = false;
}

void TForm1::showContextMenu(QWidget *over, const QPoint &pos)
{
    // The grid reports positions in its viewport; the chart in itself.
    m_contextMenu->popup(over->mapToGlobal(pos));
}

template<class Dialog>
void TForm1::openFigures(const QString &busyText, const QString &withoutReport)
{
    if (m_busy)
        return;
    if (!m_session.finished()) {
        m_errors->showInformation(withoutReport);
        return;
    }
    m_busy = true;
    Dialog dialog(m_session, m_dmc, m_errors, reports(), this);
    beginBusy(busyText);
    const bool ran = dialog.run();
    endBusy();
    setStatus(0, QString());
    setStatus(1, m_idleCount);
    if (ran)
        dialog.exec();
    m_busy = false;
}

void TForm1::trafficAnalysis()
{
    openFigures<TrafficDialog>(QStringLiteral("Анализ нагрузки..."),
                               QStringLiteral("Сначала сформируйте отчёт: анализ нагрузки строится по его выбору "
                                              "(период, фильтры, дни недели)."));
}

void TForm1::trafficForecast()
{
    openFigures<ForecastDialog>(QStringLiteral("Прогноз нагрузки..."),
                                QStringLiteral("Сначала сформируйте отчёт: прогноз нагрузки строится по его выбору "
                                               "(фильтры, дни недели, компания)."));
}

bool TForm1::openDay(int row)
{
    ResultQuery *q = m_session.result();
    const std::optional<FinishedReport> &finished = m_session.finished();
    if (m_busy || !finished || finished->choices.kind != ReportChoices::DayByDay || !q->isOpen() || row < 0
        || row >= q->rowCount())
        return false;
    const QVariant day = q->value(row, QStringLiteral("CDATE"));
    if (day.typeId() != QMetaType::QDate)
        return false;
    m_busy = true;
    auto *w = new DayHoursWindow(finished->choices, DayNumber::fromDate(day.toDate()), m_dmc, m_errors, this);
    beginBusy(QStringLiteral("Выполнение запроса..."));
    const bool ran = w->run();
    endBusy();
    // The main window's own report is still what the status bar counts.
    setStatus(0, w->wasStopped() ? QStringLiteral("Запрос остановлен.") : QString());
    setStatus(1, m_idleCount);
    if (ran) {
        // Over the main window, a little down and right of its corner, and wholly on the
        // screen the main window is on, however near its edge that stands.
        w->move(frameGeometry().topLeft() + QPoint(40, 40));
        w->show();
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect room = screen->availableGeometry();
            QRect frame = w->frameGeometry();
            frame.moveLeft(qBound(room.left(), frame.left(), qMax(room.left(), room.right() - frame.width() + 1)));
            frame.moveTop(qBound(room.top(), frame.top(), qMax(room.top(), room.bottom() - frame.height() + 1)));
            w->move(frame.topLeft()); // move() places the frame's corner
        }
    } else {
        delete w;
    }
    m_busy = false;
    return true;
}
