/*
 * Reads container.xml in one forward pass into plain lookup tables and answers queries from them.
 * Reading never fails outright: what is missing stays empty, and callers supply their own
 * defaults. Service names are lowered both when stored and when looked up, which makes their case
 * irrelevant.
 */
#include "core/ContainerConfiguration.h"

#include "core/Log.h"
#include "platform/storage/ApplicationFolders.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// A missing attribute gives an empty string, the same as an empty one.
QString attribute(const QXmlStreamReader &xml, const char *name) {
    return xml.attributes().value(QLatin1String(name)).toString();
}

} // namespace

ContainerConfiguration ContainerConfiguration::read(const QString &path) {
    ContainerConfiguration config;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::print(QStringLiteral("Container configuration '%@' could not be read (%@); using defaults."),
                   {path, file.errorString()});
        return config;
    }
    QXmlStreamReader xml(&file);
    // Elements are recognised by name at any depth. A syntax error also ends the loop, and what
    // was stored before it stays.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("start-page")) {
            config.startPage_ = attribute(xml, "src");
        } else if (name == QLatin1String("setting")) {
            // Names keep their case here, and a repeated name takes the last value.
            config.settings_.insert(attribute(xml, "name"), attribute(xml, "value"));
        } else if (name == QLatin1String("service")) {
            const QString service = attribute(xml, "name").toLower();
            const bool startup =
                attribute(xml, "startup").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            if (!service.isEmpty()) {
                // "TRUE" counts as startup as well as "true". A repeated service takes the last
                // class.
                config.services_.insert(service, {attribute(xml, "class"), startup});
                if (startup)
                    config.startupOrder_ << service;
            }
        } else if (name == QLatin1String("allow")) {
            const QString host = attribute(xml, "host").trimmed().toLower();
            if (!host.isEmpty())
                config.allowedHosts_ << host;
        }
    }
    if (xml.hasError())
        Log::print(QStringLiteral("Container configuration '%@' is malformed at line %d: %@; "
                                  "using what was read before it."),
                   {path, xml.lineNumber(), xml.errorString()});
    return config;
}

const ContainerConfiguration &ContainerConfiguration::shared() {
    // Initialised on the first call, so later changes to the file are not seen until the process
    // restarts.
    static const ContainerConfiguration config =
        read(ApplicationFolders::appDir() + QStringLiteral("/container.xml"));
    return config;
}

QString ContainerConfiguration::classForService(const QString &service) const {
    // An unknown service yields a default entry, whose class name is empty.
    return services_.value(service.toLower()).className;
}

QStringList ContainerConfiguration::startupClasses() const {
    QStringList classes;
    // Walks the list rather than the hash, because only the list keeps the order of the file.
    for (const QString &service : startupOrder_)
        classes << services_.value(service).className;
    return classes;
}
