#pragma once

#include <QImage>
#include <QString>

// Our own PNG pictures in the resources (the window's icon, the debug button). Read by the PNG
// reader alone: an image read that leaves the format open first asks every image plugin whether it
// knows the bytes, which loads them all (about 1 ms on the way to the first page).
class BuiltInPicture {
public:
    // The picture at the resource path; a null image when it is missing or not a PNG.
    static QImage read(const QString &resourcePath);
};
