#pragma once

#include "TlsIdentity.h"

#include <QSslCertificate>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// Certificates made at run time with the openssl command: a test certificate authority and server
// certificates for a host (an IP address or a DNS name), either issued by that authority or
// self-signed. Nothing is trusted until a test adds authority() to its TLS configuration.
class TestCertificates {
public:
    TestCertificates();

    // False when openssl is missing or failed.
    bool isValid() const { return !authority_.isNull(); }
    QSslCertificate authority() const { return authority_; }

    std::optional<TlsIdentity> issue(const QString &host);
    std::optional<TlsIdentity> selfSigned(const QString &host);

private:
    bool openssl(const QStringList &arguments) const;
    QString path(const QString &name) const { return dir_.filePath(name); }
    std::optional<TlsIdentity> load(const QString &name) const;

    QTemporaryDir dir_;
    QSslCertificate authority_;
    int issued_ = 0;
};
