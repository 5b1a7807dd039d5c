// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/WindowStartup.h"

#include "app/headless/Startup.h"
#include "app/window/TForm1.h"
#include "data/Connector.h"
#include "data/Settings.h"
#include "data/TDMC.h"
#include "data/gui/ErrorDialog.h"
#include "data/gui/LoginDialog.h"

#include "report/gui/ResultChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>

#include <cstdio>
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
    const auto stage = [reached](const char *name) {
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

    ErrorDialog errors;
    LoginOnDemand login;
    SqlConnector connector;
    TDMC dmc;
    if (!dmc.load(settings, &connector, &login, &errors, &why)) {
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
    if (mode == RunEventLoop)
        return app.exec();
    // The show and the first paint are posted events.
    QCoreApplication::processEvents();
    stage("painted");
    if (mode == ReturnWhenShown)
        return 0;
    // ReturnWhenComplete: the chart built after the first paint, and drawn.
    QElapsedTimer waited;
    waited.start();
    while (!form.DBChart1->isChartBuilt() && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents(); // the chart's own first paint
    stage("chart");
    return form.DBChart1->isChartBuilt() ? 0 : 1;
}
