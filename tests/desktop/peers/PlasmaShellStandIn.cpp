// SPDX-License-Identifier: MIT
// Stand-in for Plasma's shell, which cannot run headless: owns
// org.kde.plasmashell on the session bus and appends every script handed to
// evaluateScript to the file named by its first argument. With "--fail" it
// answers every script with a script error instead; with "--slow" it answers
// after seven seconds, as the real shell can on a loaded machine.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QThread>

class PlasmaShell : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    PlasmaShell(QString record, bool fail, bool slow)
        : record_(std::move(record)), fail_(fail), slow_(slow)
    {
    }

public Q_SLOTS:
    void evaluateScript(const QString& script)
    {
        if (fail_) {
            sendErrorReply(QStringLiteral("org.kde.plasmashell.error"),
                           QStringLiteral("TypeError: stand-in refuses"));
            return;
        }
        if (slow_) QThread::sleep(7);
        QFile file(record_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(script.toUtf8() + "\n--- end of script ---\n");
    }

private:
    QString record_;
    bool fail_;
    bool slow_;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) return 2;
    PlasmaShell shell(arguments.at(1), arguments.contains(QStringLiteral("--fail")),
                      arguments.contains(QStringLiteral("--slow")));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/PlasmaShell"), &shell,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.kde.plasmashell")))
        return 1;
    return app.exec();
}

#include "PlasmaShellStandIn.moc"
