#pragma once

#include "platform/views/ViewController.h"
#include "plugins/pickers/QvDateTimePickerModel.h"

#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QPropertyAnimation;

// The date-time wheel picker: a dimmed panel over a host view with "取消" and "确定" above one
// wheel per component. It is never pushed: its panel is laid straight onto the host view, and
// whoever creates the controller keeps it alive. Hiding detaches the panel but keeps it, so a
// later show finds the wheels where they were left.
class QvDateTimePickerController : public ViewController {
    Q_OBJECT
public:
    // Called on confirm with the result object and text; clearDate() passes no object.
    using Block = std::function<void(const std::optional<QVariantMap> &dict, const QString &text)>;

    static constexpr int fadeMs = 200;

    static std::shared_ptr<QvDateTimePickerController>
    controllerDatePickerWithMode(int mode, const std::optional<QString> &format, Block block);

    // Set before the first show; they take effect when the panel loads.
    void setDefaultDateDict(const std::optional<QVariantMap> &values) { model_.setDefaultDateDict(values); }
    void setDefaultDate(const std::optional<QDateTime> &date) { model_.setDefaultDate(date); }
    void setYearRange(const std::optional<QVariantMap> &range) { model_.setYearRange(range); }

    // Fades the panel in over the host view. A format the picker cannot show is logged with its
    // reason and shows nothing (false).
    bool showPickerInView(QQuickItem *host);
    // Fades the panel out and detaches it when the fade ends.
    void hidePickerView();
    bool isShown() const;

public slots:
    void actionDone();
    void actionCancel();
    void clearDate();

public:
    QVariantMap resultDateDict() const { return model_.resultDateDict(); }
    QString resultDateText() const { return model_.resultDateText(); }
    const QvDateTimePickerModel &model() const { return model_; }

protected:
    QQuickItem *createView() override;
    void viewDidLoad() override;

private slots:
    void wheelSettled(int wheel, int row);
    void doneTapped(const QVariant &shown);

private:
    friend class ViewController;
    QvDateTimePickerController(int mode, const std::optional<QString> &format, Block block);

    void showWheels(bool onlyDays);
    void fade(qreal to, std::function<void()> done);
    // Ends the panel without a fade and without answering (the screen is being cleared).
    void closeAtOnce();
    void detachPanel();

    QvDateTimePickerModel model_;
    Block block_;
    QPointer<QPropertyAnimation> fade_;
    bool shown_ = false;
};
