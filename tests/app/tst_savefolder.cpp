// SPDX-License-Identifier: GPL-3.0-or-later
// Where the save dialogs open and what they suggest: the table's and the preview's PDF, the
// folder remembered between them and between runs in the state file, and state files that
// are not the program's own.
#include "app/window/TableSaver.h"
#include "data/Settings.h"
#include "data/StateFile.h"
#include "print/preview/ReportPreviewDialog.h"
#include "report/DayNumber.h"

#include "../common/SystemFixtures.h"
#include "../common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <functional>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What tells one file from another at a name, the name itself and not where a link leads:
// its device and inode and its mode (POSIX), its volume, file index and attributes (Windows).
QByteArray identity(const QString &path)
{
#ifdef Q_OS_WIN
    HANDLE h = ::CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return QByteArray();
    BY_HANDLE_FILE_INFORMATION info;
    const bool got = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    if (!got)
        return QByteArray();
    return QByteArray::number(quint64(info.dwVolumeSerialNumber)) + ':'
           + QByteArray::number((quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow) + ':'
           + QByteArray::number(quint64(info.dwFileAttributes));
#else
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':'
           + QByteArray::number(quint64(st.st_mode));
#endif
}

// What a save dialog showed when it opened.
struct Shown
{
    QString objectName;
    QString folder;
    QString name;
};

QLineEdit *nameEdit(QFileDialog *d)
{
    return d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// Runs `open` while a timer waits for a save dialog: records what it shows, lets `act` work
// on it, then accepts it with the name in its edit when `file` is given (a name or a path),
// else cancels it.
Shown drive(const std::function<void()> &open, const QString &file = QString(),
            const std::function<void(QFileDialog *)> &act = {})
{
    Shown shown;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d || !shown.objectName.isEmpty())
            return;
        shown.objectName = d->objectName();
        shown.folder = d->directory().absolutePath();
        shown.name = nameEdit(d) ? nameEdit(d)->text() : QStringLiteral("(no name edit)");
        if (act)
            act(d);
        if (file.isEmpty()) {
            d->reject();
            return;
        }
        if (file != QLatin1String("*"))
            nameEdit(d)->setText(file);
        QTimer::singleShot(0, d, [d] { static_cast<QDialog *>(d)->accept(); });
    });
    watcher.start(20);
    open();
    watcher.stop();
    return shown;
}

ReportChoices december(ReportChoices::Kind kind)
{
    ReportChoices c;
    c.kind = kind;
    c.firstDay = DayNumber::fromDate(QDate(2001, 12, 1));
    c.lastDay = DayNumber::fromDate(QDate(2001, 12, 31));
    return c;
}

TableExport::Book smallBook()
{
    TableExport::Table t;
    t.title = QStringLiteral("Отчёт");
    t.columns = {QStringLiteral("N")};
    t.kinds = {TableExport::Kind::Number};
    t.rows = {{1}, {2}};
    return TableExport::Book{{t}, {}};
}

PreparedDocument onePage()
{
    PreparedText text;
    text.rect = QRectF(40, 40, 300, 20);
    text.text = QStringLiteral("Страница");
    PreparedPage page;
    page.items.append(text);
    PreparedDocument doc;
    doc.pages.append(page);
    return doc;
}

QByteArray stateText()
{
    QFile f(StateFile::path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_SaveFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_state;
#ifdef Q_OS_WIN
    // Windows gives the user's folders from the profile, whatever the environment says:
    // they are the system's, and are left as they are.
    QString home() const { return QDir::homePath(); }
    QString documents() const { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
#else
    QString home() const { return m_home.path(); }
    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }
#endif

    Shown saveTable(const QString &suggested, const QString &file = QString(),
                    const std::function<void(QFileDialog *)> &act = {}, RecordingErrors *errors = nullptr)
    {
        RecordingErrors own;
        RecordingErrors *e = errors ? errors : &own;
        const TableExport::Book book = smallBook();
        return drive([&] { TableSaver::save(nullptr, book, book.tables, ConnectionSettings(), e, suggested); }, file,
                     act);
    }

    Shown savePdf(const QString &suggested, const QString &file = QString())
    {
        ReportPreviewDialog preview(onePage(), suggested);
        preview.show();
        QAction *save = nullptr;
        for (QAction *a : preview.findChild<QToolBar *>()->actions()) {
            if (a->text() == QStringLiteral("Сохранить в PDF..."))
                save = a;
        }
        if (!save)
            return Shown{QStringLiteral("no save action"), {}, {}};
        return drive([save] { save->trigger(); }, file);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_state.isValid());
#ifdef Q_OS_WIN
        // The state file under %LOCALAPPDATA%\qttest, not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(QFileInfo(documents()).isDir());
#endif
        // A home of the test's own, with no documents folder until a case makes one.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    }

    void init()
    {
        QFile::remove(StateFile::path());
#ifndef Q_OS_WIN
        QDir(documents()).removeRecursively();
#endif
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Суточные") << TableSaver::reportName(december(ReportChoices::HourOfDay))
                                  << "Суточный отчёт 01.12.2001–31.12.2001";
        QTest::newRow("По дням") << TableSaver::reportName(december(ReportChoices::DayByDay))
                                 << "По дням 01.12.2001–31.12.2001";
        QTest::newRow("traffic") << TableSaver::trafficName(december(ReportChoices::HourOfDay))
                                 << "Анализ нагрузки 01.12.2001–31.12.2001";
        // What no file name (here or on another system) can hold.
        QTest::newRow("slashes") << SaveLocation::fileName("Отчёт 1/2 и 3\\4") << "Отчёт 1_2 и 3_4";
        QTest::newRow("windows") << SaveLocation::fileName("a:b*c?d\"e<f>g|h") << "a_b_c_d_e_f_g_h";
        QTest::newRow("control") << SaveLocation::fileName(QStringLiteral("a\nb\tc") + QChar(0) + "d")
                                 << "a_b_c_d";
        QTest::newRow("dots and blanks") << SaveLocation::fileName(" ..скрытый. ") << "скрытый";
        QTest::newRow("only dots") << SaveLocation::fileName("..") << "";
        QTest::newRow("kept") << SaveLocation::fileName("Анализ нагрузки 01.12.2001–31.12.2001")
                              << "Анализ нагрузки 01.12.2001–31.12.2001";
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(name, expected);
    }

    // With nothing remembered: the documents folder, else home.
    void startsInDocumentsElseHome()
    {
#ifndef Q_OS_WIN
        QCOMPARE(saveTable(QString()).folder, home());
        QVERIFY(QDir().mkpath(documents()));
#endif
        const Shown table = saveTable(QStringLiteral("По дням 01.12.2001–31.12.2001"));
        QCOMPARE(table.objectName, QStringLiteral("saveTableDialog"));
        QCOMPARE(table.folder, documents());
        QCOMPARE(table.name, QStringLiteral("По дням 01.12.2001–31.12.2001.xlsx"));
        const Shown pdf = savePdf(QStringLiteral("Суточный отчёт 01.12.2001–31.12.2001"));
        QCOMPARE(pdf.objectName, QStringLiteral("savePdfDialog"));
        QCOMPARE(pdf.folder, documents());
        QCOMPARE(pdf.name, QStringLiteral("Суточный отчёт 01.12.2001–31.12.2001.pdf"));
        // A name it cannot hold as it is.
        QCOMPARE(savePdf(QStringLiteral("Анализ 1/2")).name, QStringLiteral("Анализ 1_2.pdf"));
        // Cancelled dialogs remember nothing.
        QVERIFY(!QFileInfo::exists(StateFile::path()));
    }

    // The suggested name follows the kind of file chosen; the file is saved under it.
    void nameFollowsTheKind()
    {
        QTemporaryDir out;
        QVERIFY(StateFile::setValue(QStringLiteral("saveFolder"), out.path()));
        QString afterCsv;
        const Shown shown = saveTable(QStringLiteral("По дням 01.12.2001–31.12.2001"), QStringLiteral("*"),
                                      [&](QFileDialog *d) {
                                          auto *kinds = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
                                          QVERIFY(kinds);
                                          QTest::keyClick(kinds, Qt::Key_Down);
                                          QCOMPARE(kinds->currentIndex(), 1);
                                          afterCsv = nameEdit(d)->text();
                                      });
        QCOMPARE(shown.folder, out.path());
        QCOMPARE(afterCsv, QStringLiteral("По дням 01.12.2001–31.12.2001.csv"));
        QFile saved(out.filePath(QStringLiteral("По дням 01.12.2001–31.12.2001.csv")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("N"));
    }

    // A save in one dialog is where the other opens, both ways, through the state file.
    void folderCarriesAcrossDialogs()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        RecordingErrors errors;
        saveTable(QStringLiteral("По дням"), first.filePath(QStringLiteral("table.xlsx")), {}, &errors);
        QCOMPARE(errors.shown, QStringList());
        QVERIFY(QFileInfo::exists(first.filePath(QStringLiteral("table.xlsx"))));
        QVERIFY(stateText().contains("saveFolder=" + QFile::encodeName(first.path()) + '\n'));
        QCOMPARE(savePdf(QStringLiteral("Суточный отчёт")).folder, first.path());

        savePdf(QStringLiteral("Суточный отчёт"), second.filePath(QStringLiteral("report")));
        QVERIFY(QFileInfo::exists(second.filePath(QStringLiteral("report.pdf"))));
        QCOMPARE(saveTable(QStringLiteral("По дням")).folder, second.path());
        // Only the program's own state: nothing under the settings' folder.
        QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral(".config/ats-report"))));
    }

    // A new run finds the folder where XDG_STATE_HOME says, and nowhere else; a relative
    // XDG_STATE_HOME is ignored.
    void folderCarriesAcrossRuns()
    {
        QTemporaryDir folder;
        SaveLocation::remember(folder.filePath(QStringLiteral("report.pdf")));
#ifdef Q_OS_WIN
        QCOMPARE(StateFile::path(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                        + QStringLiteral("/ats-report/state"));
#else
        QCOMPARE(StateFile::path(), m_state.filePath(QStringLiteral("ats-report/state")));
#endif
        QVERIFY(QFileInfo(StateFile::path()).isFile());

        const auto startInChild = [](const QString &stateHome, const QString &workDir) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
            QProcess child;
            child.setProcessEnvironment(env);
            child.setWorkingDirectory(workDir);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-folder")});
            if (!child.waitForFinished(30000))
                child.kill();
            return QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        };
        QCOMPARE(startInChild(m_state.path(), m_home.path()), folder.path());
#ifdef Q_OS_WIN
        QSKIP("XDG_STATE_HOME: Linux only; on Windows the state is under %LOCALAPPDATA%, which no variable moves");
#endif
        QTemporaryDir other;
        QCOMPARE(startInChild(other.path(), m_home.path()), m_home.path());
        // "state" under the working folder would hold the folder; it must not be read.
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("state/ats-report")));
        QVERIFY(QFile::copy(StateFile::path(), m_home.filePath(QStringLiteral("state/ats-report/state"))));
        QCOMPARE(startInChild(QStringLiteral("state"), m_home.path()), m_home.path());
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral(".local/state/ats-report"))));
        QVERIFY(QFile::copy(StateFile::path(), m_home.filePath(QStringLiteral(".local/state/ats-report/state"))));
        QCOMPARE(startInChild(QStringLiteral("state"), m_home.path()), folder.path());
    }

    // A folder's name is kept byte for byte, and cannot add a line of its own.
    void oddFolderNamesRoundTrip()
    {
        QTemporaryDir parent;
#ifdef Q_OS_WIN
        // No Windows name holds a line break; an escape's look-alike must stay as it is.
        const QString odd = parent.filePath(QStringLiteral("a%0AsaveFolder=C %41 ="));
#else
        const QString odd = parent.filePath(QStringLiteral("a\nsaveFolder=/etc %41 ="));
#endif
        QVERIFY(QDir().mkpath(odd));
        QTemporaryDir other;
        SaveLocation::remember(other.filePath(QStringLiteral("x.csv")));
        SaveLocation::remember(odd + QStringLiteral("/x.csv"));
        QCOMPARE(SaveLocation::startFolder(), odd);
        QCOMPARE(stateText().count('\n'), 2); // the comment and one value
    }

    // A state file that is not the program's own is ignored, and left as it was.
    void plantedStateIgnored_data()
    {
        QTest::addColumn<QString>("kind");
#ifndef Q_OS_WIN
        // Windows has no FIFO under a file's name, and gives a file to another user only
        // with a privilege of backup programs.
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to another's file") << "link";
#endif
        QTest::newRow("link to a file elsewhere") << "own link";
#ifndef Q_OS_WIN
        QTest::newRow("another's file") << "foreign";
#endif
        QTest::newRow("unreadable") << "unreadable";
        QTest::newRow("folder gone") << "gone";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("too large") << "large";
        QTest::newRow("not a path") << "relative";
    }
    void plantedStateIgnored()
    {
        QFETCH(QString, kind);
#ifdef Q_OS_WIN
        const bool root = false;
#else
        const bool root = ::geteuid() == 0;
#endif
        if ((kind == QLatin1String("foreign")) && !root)
            QSKIP("giving a file to another user needs root");
        if (kind == QLatin1String("unreadable") && root)
            QSKIP("root reads any file");
        QTemporaryDir elsewhere;
        QTemporaryDir remembered;
        const QByteArray text = "saveFolder=" + QFile::encodeName(remembered.path()) + '\n';
        const QString file = StateFile::path();
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        const auto writeFile = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
#ifdef Q_OS_WIN
        HANDLE held = INVALID_HANDLE_VALUE;
        const auto release = qScopeGuard([&held] {
            if (held != INVALID_HANDLE_VALUE)
                ::CloseHandle(held);
        });
#endif
        if (kind.endsWith(QLatin1String("link"))) {
            const QString target = elsewhere.filePath(QStringLiteral("state"));
            QVERIFY(writeFile(target, text));
#ifndef Q_OS_WIN
            if (root && kind == QLatin1String("link"))
                QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
#endif
            const QString why = symbolicLink(target, file);
            if (!why.isEmpty())
                QSKIP(qPrintable(why));
        } else if (kind == QLatin1String("unreadable")) {
            QVERIFY(writeFile(file, text));
#ifdef Q_OS_WIN
            // Held open by another program that shares it with no one.
            held = ::CreateFileW(QDir::toNativeSeparators(file).toStdWString().c_str(), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            QVERIFY(held != INVALID_HANDLE_VALUE);
#else
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0), 0);
#endif
#ifndef Q_OS_WIN
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (kind == QLatin1String("foreign")) {
            QVERIFY(writeFile(file, text));
            QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
#endif
        } else if (kind == QLatin1String("gone")) {
            QVERIFY(writeFile(file, text));
            QVERIFY(remembered.remove());
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == QLatin1String("large")) {
            QVERIFY(writeFile(file, text + QByteArray(70000, '#')));
        } else if (kind == QLatin1String("relative")) {
            QVERIFY(writeFile(file, "saveFolder=.\n"));
        }
        const QByteArray before = identity(file);
        if (before.isEmpty() && kind == QLatin1String("own link") && underWine())
            QSKIP("Wine opens no symbolic link itself (FILE_FLAG_OPEN_REPARSE_POINT)");
        QVERIFY(!before.isEmpty());

        const QString start = QFileInfo(documents()).isDir() ? documents() : home();
        QCOMPARE(SaveLocation::startFolder(), start);
        QCOMPARE(saveTable(QStringLiteral("По дням")).folder, start);
        // A save goes on; what was planted stays (a file its owner made read-only too), and
        // a file of the program's own whose value is of no use is written anew.
        QTemporaryDir next;
        SaveLocation::remember(next.filePath(QStringLiteral("x.pdf")));
        if (kind == QLatin1String("gone") || kind == QLatin1String("large") || kind == QLatin1String("relative")) {
            QCOMPARE(SaveLocation::startFolder(), next.path());
        } else {
            QCOMPARE(identity(file), before);
            QCOMPARE(SaveLocation::startFolder(), start);
        }
        if (kind.endsWith(QLatin1String("link")))
            QCOMPARE(QFile(elsewhere.filePath(QStringLiteral("state"))).size(), qint64(text.size()));
#ifdef Q_OS_WIN
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(std::exchange(held, INVALID_HANDLE_VALUE));
#endif
        if (!QFile::remove(file))
            QDir().rmdir(file);
    }
};

int main(int argc, char **argv)
{
    // A second run of the program, as far as the state goes: where it would open a dialog.
    if (argc == 2 && qstrcmp(argv[1], "--start-folder") == 0) {
        QCoreApplication app(argc, argv);
#ifdef Q_OS_WIN
        QStandardPaths::setTestModeEnabled(true);
#endif
        std::printf("%s\n", SaveLocation::startFolder().toLocal8Bit().constData());
        return 0;
    }
    QApplication app(argc, argv);
    tst_SaveFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savefolder.moc"
