/*
 * Keeps one replaceable factory for the process and runs it for every position source asked for.
 * The functions that return factories only capture their settings; a source comes into being when
 * createSource() calls the current factory. Changing the factory therefore affects later requests
 * and leaves sources already handed out as they are.
 */
#include "platform/device/LocationServices.h"

#include "platform/device/FixedPositionSource.h"

#include <QFile>
#include <QNmeaPositionInfoSource>

namespace {

LocationServices::SourceFactory &currentFactory() {
    static LocationServices::SourceFactory factory = LocationServices::systemSource();
    return factory;
}

} // namespace

LocationServices::SourceFactory LocationServices::systemSource() {
    return [](QObject *parent) { return QGeoPositionInfoSource::createDefaultSource(parent); };
}

LocationServices::SourceFactory LocationServices::fixedSource(const QGeoCoordinate &coordinate) {
    return [coordinate](QObject *parent) -> QGeoPositionInfoSource * {
        return new FixedPositionSource(coordinate, parent);
    };
}

LocationServices::SourceFactory LocationServices::nmeaReplay(const QString &path) {
    return [path](QObject *parent) -> QGeoPositionInfoSource * {
        auto *source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
        // Each request reads the log from its start; the file goes with the source.
        auto *log = new QFile(path, source);
        // The log is opened for each source, so a missing file shows up only here, as the null
        // that means services are off. Deleting the source takes its child, the file, along.
        if (!log->open(QIODevice::ReadOnly)) {
            delete source;
            return nullptr;
        }
        source->setDevice(log);
        return source;
    };
}

LocationServices::SourceFactory LocationServices::switchedOff() {
    return [](QObject *) -> QGeoPositionInfoSource * { return nullptr; };
}

void LocationServices::setSourceFactory(SourceFactory factory) {
    // Calling an empty std::function throws, so an empty factory is stored as one that returns
    // null.
    currentFactory() = factory ? std::move(factory) : switchedOff();
}

LocationServices::SourceFactory LocationServices::sourceFactory() {
    return currentFactory();
}

QGeoPositionInfoSource *LocationServices::createSource(QObject *parent) {
    return currentFactory()(parent);
}
