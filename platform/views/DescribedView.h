#pragma once

#include "platform/views/ElementRole.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqml.h>

// What a QML view says of itself to whatever reads the screen, as the attached `Described` of
// module Lumo.Views: the C++ views' DescribedItem for a view that QML makes from a Qt type, such as
// the web view: `Described.role: ElementRole.WebPage`. A view that sets none is read by its
// Accessible role or its Qt Quick type.
class DescribedView : public QObject {
    Q_OBJECT
    Q_PROPERTY(ElementRoles::Role role READ role WRITE setRole)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QQuickItem *area READ area WRITE setArea)
    QML_ATTACHED(DescribedView)
public:
    explicit DescribedView(QObject *view) : QObject(view) {}

    static DescribedView *qmlAttachedProperties(QObject *view) { return new DescribedView(view); }
    // The view's description; null when it sets none.
    static const DescribedView *of(const QQuickItem *item);
    static void registerForQml();

    ElementRole role() const { return role_; }
    void setRole(ElementRole role) { role_ = role; }
    QString name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    QString text() const { return text_; }
    void setText(const QString &text) { text_ = text; }
    // The area the element is, when the view lies a little past it (a web view drawn in whole
    // pixels of the window's zoom); null: the view's own rect.
    QQuickItem *area() const { return area_; }
    void setArea(QQuickItem *area) { area_ = area; }

private:
    ElementRole role_ = ElementRole::Text;
    QString name_;
    QString text_;
    QPointer<QQuickItem> area_;
};
