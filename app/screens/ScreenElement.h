#pragma once

#include "platform/views/ElementRole.h"

#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QStringList>

// One native element a person can see on the simulated screen, in the screen's points.
struct ScreenElement {
    QPointer<QQuickItem> item;
    QString id;
    ElementRole role = ElementRole::Text;
    QString name;
    QString text;
    // Text fields and wheels: the text typed, the selected row's text.
    QString value;
    bool hasValue = false;
    // Wheels: the row texts.
    QStringList rows;
    QRectF rect;
    bool enabled = true;

    QJsonObject toJson() const;
};
