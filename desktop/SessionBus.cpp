// SPDX-License-Identifier: MIT
#include "desktop/SessionBus.h"

#include <QAtomicInt>
#include <QFileInfo>

#include "desktop/DesktopFailure.h"

namespace {

// Opens a separately named connection to the session bus that a given environment describes, and
// makes blocking calls over it. An explicit bus address wins over the socket in the runtime
// directory, and finding neither makes the constructor throw. The connection is held until the
// object is destroyed; call() goes through send() and adds the check of the reply.
QString SessionBusAddress(const QProcessEnvironment& environment)
{
    QString address = environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!address.isEmpty()) return address;
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString socket = runtime + QStringLiteral("/bus");
    if (!runtime.isEmpty() && QFileInfo(socket).exists())
        return QStringLiteral("unix:path=") + socket;
    return {};
}

QString UniqueConnectionName()
{
    // Qt hands back the existing connection when a name is already in use, so each object needs
    // its own.
    static QAtomicInt counter;
    return QStringLiteral("quillet-desktop-%1").arg(counter.fetchAndAddRelaxed(1));
}

}  // namespace

SessionBus::SessionBus(const QProcessEnvironment& environment)
    : name_(UniqueConnectionName()), connection_(name_)
{
    const QString address = SessionBusAddress(environment);
    if (address.isEmpty()) throw DesktopFailure(QStringLiteral("no session bus"));
    connection_ = QDBusConnection::connectToBus(address, name_);
    if (!connection_.isConnected()) {
        const QString reason = connection_.lastError().message();
        // The destructor does not run when the constructor throws, so the name is released here,
        // after the error text has been read.
        QDBusConnection::disconnectFromBus(name_);
        throw DesktopFailure(QStringLiteral("the session bus cannot be reached: %1").arg(reason));
    }
}

SessionBus::~SessionBus() { QDBusConnection::disconnectFromBus(name_); }

QDBusMessage SessionBus::send(const QDBusMessage& message, int timeoutMs) const
{
    return connection_.call(message, QDBus::Block, timeoutMs);
}

QDBusMessage SessionBus::call(const QDBusMessage& message, const QString& what, int timeoutMs) const
{
    const QDBusMessage reply = send(message, timeoutMs);
    // Error replies and timeouts both end here; send() returns them to its caller instead.
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw DesktopFailure(
            QStringLiteral("%1 did not answer: %2").arg(what, reply.errorMessage()));
    return reply;
}
