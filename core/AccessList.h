#pragma once

#include <QStringList>
#include <QUrl>

// Which locations a page may load: local files always; http, https, ftp and ftps only for hosts
// that match an allowed pattern ("*" every host, "*.example.test" that domain and its
// sub-domains, otherwise the host itself).
class AccessList {
public:
    enum class Decision { Load, Refuse, HandToDesktop };

    explicit AccessList(QStringList hostPatterns) : patterns_(std::move(hostPatterns)) {}

    Decision decide(const QUrl &url) const;
    bool allowsHost(const QString &host) const;

private:
    QStringList patterns_;
};
