#pragma once

#include <QGeoCoordinate>
#include <QString>

#include <functional>

class QGeoPositionInfoSource;
class QObject;

// The device's location services as the debugging edition simulates them: the position source that
// every location request gets a fresh instance of. By default it is the system's own source when Qt
// finds one; the command line may fix a coordinate, replay an NMEA log or switch the services off.
class LocationServices {
public:
    // Makes a source owned by the parent; null means location services are off.
    using SourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;

    static SourceFactory systemSource();
    static SourceFactory fixedSource(const QGeoCoordinate &coordinate);
    // Replays the log in simulation mode, keeping the pace of its time stamps.
    static SourceFactory nmeaReplay(const QString &path);
    static SourceFactory switchedOff();

    static void setSourceFactory(SourceFactory factory);
    static SourceFactory sourceFactory();
    // A new source for one request; null when location services are off.
    static QGeoPositionInfoSource *createSource(QObject *parent);
};
