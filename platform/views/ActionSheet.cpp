/*
 * Opens a QML sheet of buttons and passes the tapped index to a callback once. show() connects the
 * item's chosen signal to choose(), which closes the sheet before calling back.
 */
#include "platform/views/ActionSheet.h"

#include "platform/device/DeviceProfile.h"

#include <QQuickItem>

ActionSheet *ActionSheet::show(QQuickItem *view, const QStringList &buttons, const QString &cancelTitle,
                               Chosen chosen) {
    auto *sheet = new ActionSheet(int(buttons.size()), std::move(chosen));
    if (!sheet->open(view, QUrl(QStringLiteral("qrc:/lumo/platform/views/qml/ActionSheet.qml")),
                     {{QStringLiteral("buttons"), buttons},
                      {QStringLiteral("cancelTitle"), cancelTitle},
                      {QStringLiteral("widest"), DeviceProfile::phone().screenSize.width()}})) {
        delete sheet;
        return nullptr;
    }
    // The item exists only after open() succeeds, and its QML signal needs the string-based
    // connect.
    connect(sheet->item(), SIGNAL(chosen(int)), sheet, SLOT(choose(int)));
    return sheet;
}

void ActionSheet::choose(int index) {
    if (!close())
        return;
    // Emptying the member first means a repeated choose() finds no callback.
    if (const Chosen chosen = std::exchange(chosen_, {}))
        chosen(index);
}
