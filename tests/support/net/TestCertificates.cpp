/*
 * Drives the openssl command line to make short-lived elliptic-curve keys and certificates in one
 * temporary directory, then reads them back as Qt objects. The constructor makes ca.key and ca.crt
 * first, because issue() signs with them; selfSigned() needs neither. Each path assembles
 * arguments, runs them through openssl() and hands a base name to load(), which expects a .crt and
 * a .key under that name. Both kinds of certificate draw their numbers from the same counter, so
 * no two calls on one object write the same files.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>

namespace {

QString subjectAltName(const QString &host) {
    return (QHostAddress(host).isNull() ? QStringLiteral("DNS:") : QStringLiteral("IP:")) + host;
}

QStringList newKeyArguments(const QString &keyFile) {
    // The -nodes option leaves the key unencrypted; otherwise openssl would ask for a passphrase
    // and load() could not read the file without one.
    return {QStringLiteral("-newkey"),
            QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"),
            QStringLiteral("-nodes"),
            QStringLiteral("-keyout"),
            keyFile};
}

} // namespace

TestCertificates::TestCertificates() {
    const QStringList arguments =
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} +
        newKeyArguments(path(QStringLiteral("ca.key"))) +
        QStringList{QStringLiteral("-out"),    path(QStringLiteral("ca.crt")),
                    QStringLiteral("-days"),   QStringLiteral("2"),
                    QStringLiteral("-subj"),   QStringLiteral("/CN=Lumo Test Authority"),
                    QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                    QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")};
    // On any failure authority_ simply stays null, which is what isValid() reports.
    if (dir_.isValid() && openssl(arguments))
        if (const auto identity = load(QStringLiteral("ca")))
            authority_ = identity->certificate;
}

std::optional<TlsIdentity> TestCertificates::issue(const QString &host) {
    // The number is used up even when a later step fails, so a retry starts with fresh file names.
    const QString name = QStringLiteral("issued%1").arg(++issued_);
    QFile extensions(path(name + QStringLiteral(".ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return std::nullopt;
    // Signing with "x509 -req" takes its extensions from this file, so the host has to be named
    // here and not just in the subject of the request.
    extensions.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=" +
                     subjectAltName(host).toLatin1() + '\n');
    // Closing flushes the text to disk before the separate openssl process reads it.
    extensions.close();
    // Two runs: the first makes the key and the signing request, the second signs that request
    // with the authority's key. The && skips signing when there is no request to sign.
    const bool made =
        openssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} +
                newKeyArguments(path(name + ".key")) +
                QStringList{QStringLiteral("-out"), path(name + ".csr"), QStringLiteral("-subj"),
                            QStringLiteral("/CN=") + host}) &&
        openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path(name + ".csr"),
                 QStringLiteral("-CA"), path(QStringLiteral("ca.crt")), QStringLiteral("-CAkey"),
                 path(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                 QStringLiteral("2"), QStringLiteral("-extfile"), extensions.fileName(),
                 QStringLiteral("-out"), path(name + ".crt")});
    return made ? load(name) : std::nullopt;
}

std::optional<TlsIdentity> TestCertificates::selfSigned(const QString &host) {
    const QString name = QStringLiteral("self%1").arg(++issued_);
    const QStringList arguments =
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKeyArguments(path(name + ".key")) +
        QStringList{QStringLiteral("-out"),    path(name + ".crt"),
                    QStringLiteral("-days"),   QStringLiteral("2"),
                    QStringLiteral("-subj"),   QStringLiteral("/CN=") + host,
                    QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + subjectAltName(host)};
    return openssl(arguments) ? load(name) : std::nullopt;
}

bool TestCertificates::openssl(const QStringList &arguments) const {
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    // The wait, at most 30 seconds, also returns false when the program could not be started. A
    // crash is ruled out before the exit code is looked at, since the code means something only
    // after a normal exit.
    const bool made = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
                      process.exitCode() == 0;
    if (!made)
        qWarning("openssl %s failed: %s", qPrintable(arguments.join(u' ')),
                 process.readAllStandardError().constData());
    return made;
}

std::optional<TlsIdentity> TestCertificates::load(const QString &name) const {
    QFile certificate(path(name + QStringLiteral(".crt")));
    QFile key(path(name + QStringLiteral(".key")));
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The algorithm given here has to agree with the "ec" key type in newKeyArguments(); a key of
    // another kind would come back null and be turned down below.
    TlsIdentity identity{QSslCertificate(&certificate, QSsl::Pem), QSslKey(&key, QSsl::Ec, QSsl::Pem)};
    if (identity.certificate.isNull() || identity.key.isNull())
        return std::nullopt;
    return identity;
}
