#pragma once

#include <QSslCertificate>
#include <QSslKey>

// A server certificate with its private key.
struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
};
