// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/WindowStartup.h"

#include "app/headless/Startup.h"
#include "app/window/TForm1.h"
#include "data/Connector.h"
#include "data/DatabaseThread.h"
#include "data/Settings.h"
#include "data/TDMC.h"
#include "data/gui/ErrorDialog.h"
#include "data/gui/LoginDialog.h"

#include "report/gui/ResultChart.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The login dialog, made when a login first asks for it: the embedded database never does,
// and a server's first login comes before the window is built.
class LoginOnDemand : public LoginPrompt
{
public:
    bool ask(QString &user, QString &password, QString &database) override
    {
        if (!m_dialog)
            m_dialog = std::make_unique<LoginDialog>();
        return m_dialog->ask(user, password, database);
    }

private:
    std::unique_ptr<LoginDialog> m_dialog;
};

} // namespace

int WindowStartup::run(QApplication &app, const QStringList &args, Mode mode, void (*reached)(const char *stage))
{
    const std::function<void(const char *)> stage = [reached](const char *name) {
        if (reached)
            reached(name);
    };
    Startup::setUpLocaleAndFonts();
    stage("fonts");
    QString configFile;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--config") && i + 1 < args.size()) {
            configFile = args.at(++i);
        } else if (args.at(i).startsWith(QLatin1String("--config="))) {
            configFile = args.at(i).mid(9);
        } else {
            std::fprintf(stderr, "ats-report: unknown argument %s\n%s", qPrintable(args.at(i)), Startup::programHelp());
            return 2;
        }
    }

    ConnectionSettings settings;
    QString why;
    if (!Settings::load(configFile, &settings, &why)) {
        QMessageBox::critical(nullptr, QStringLiteral("Ошибка"), why);
        return 1;
    }
    if (!settings.warning.isEmpty())
        QMessageBox::warning(nullptr, QStringLiteral("Предупреждение"), settings.warning);

    // Every statement runs on the database thread; the window handles its events meanwhile.
    DatabaseThread::start(DatabaseThread::Waiting::HandlingEvents);
    DatabaseThread::setTimeLimit(settings.timeoutSeconds);
    const int status = runWindow(app, settings, mode, stage);
    // A statement that could not be stopped still runs there: the program ends without it.
    if (!DatabaseThread::finish()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

int WindowStartup::runWindow(QApplication &app, const ConnectionSettings &settings, Mode mode,
                             const std::function<void(const char *)> &stage)
{
    QString why;
    ErrorDialog errors;
    LoginOnDemand login;
    SqlConnector connector;
    TDMC dmc;
    // The login first (its dialog, where a server asks for one), then the window, shown at
    // once; its start-up statements run while it is shown.
    if (!dmc.logIn(settings, &connector, &login, &errors, &why)) {
        QMessageBox::critical(nullptr, QStringLiteral("Ошибка"), why);
        return 1;
    }
    stage("database");
    TForm1 form(&dmc, &errors);
    stage("built");
    errors.setParent(&form);
    form.FormCreate();
    stage("created");
    form.show();
    stage("shown");
    const auto load = [&] {
        if (form.loadData(&why))
            return true;
        QMessageBox::critical(&form, QStringLiteral("Ошибка"), why);
        return false;
    };
    if (mode == RunEventLoop) {
        int status = 0;
        QTimer::singleShot(0, &form, [&] {
            if (!load()) {
                status = 1;
                QCoreApplication::exit(1);
            }
        });
        const int code = app.exec();
        return status != 0 ? status : code;
    }
    // The show and the first paint are posted events.
    QCoreApplication::processEvents();
    stage("painted");
    if (mode == ReturnWhenShown)
        return 0;
    // ReturnWhenComplete: the data loaded and the chart drawn with it.
    if (!load())
        return 1;
    QCoreApplication::processEvents(); // the chart's paint of the loaded rows
    stage("chart");
    return 0;
}
