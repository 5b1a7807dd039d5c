// SPDX-License-Identifier: GPL-3.0-or-later
// A Qt SQL driver plugin whose own library dependency is missing where it is installed,
// as Qt's Oracle plugin is without Oracle's client library: its metadata lists the
// driver, but the plugin cannot load.
#include <QSqlDriverPlugin>

int atsAbsentLibraryAnswer();

class UnloadableDriverPlugin : public QSqlDriverPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QSqlDriverFactoryInterface" FILE "unloadable.json")
public:
    QSqlDriver *create(const QString &) override
    {
        atsAbsentLibraryAnswer();
        return nullptr;
    }
};

#include "UnloadableDriverPlugin.moc"
